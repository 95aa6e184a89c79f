// SPDX-License-Identifier: MIT
// Inline styles the library sets, each remembered the first time so that
// destroy() puts the page's own back.

export function setStyles(saved, el, styles) {
  // An element with no style attribute gets none back, not an empty one.
  if (!saved.some((s) => s.el === el)) saved.push({el, name: null, absent: !el.hasAttribute('style')});
  for (const [name, value] of Object.entries(styles)) {
    if (!saved.some((s) => s.el === el && s.name === name)) {
      saved.push({el, name, value: el.style.getPropertyValue(name),
                  priority: el.style.getPropertyPriority(name)});
    }
    // Setting a style, even to its value, may cost the page a new layout.
    if (el.style.getPropertyValue(name) !== value) el.style.setProperty(name, value);
  }
}

export function restoreStyles(saved) {
  for (const {el, name, value, priority, absent} of saved.reverse()) {
    if (name === null) {
      if (absent && el.getAttribute('style') === '') el.removeAttribute('style');
    } else if (value) el.style.setProperty(name, value, priority);
    else el.style.removeProperty(name);
  }
  saved.length = 0;
}
