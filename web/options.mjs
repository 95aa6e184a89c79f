// SPDX-License-Identifier: MIT
// The options: one table of their names, types, ranges and defaults, from
// which attach() checks what a page gives and the element takes its
// attributes; and the forms every failure takes, each naming its cause.

export const MODES = {off: 0, rain: 1, mover: 2, storm: 3};
export const NEXT_MODE = {rain: 'storm', storm: 'mover', mover: 'off', off: 'rain'};
const KERNELS = ['normal', 'wide'];
const ENGINES = ['auto', 'gpu', 'worker', 'cpu'];
const INT32_MIN = -2147483648, INT32_MAX = 2147483647;

export const fail = (message) => new Error(`pelluna: ${message}`);
export const abortError = (message) => new DOMException(`pelluna: ${message}`, 'AbortError');

// How a value is named in a message: strings quoted, numbers as written.
function shown(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (value === null) return 'null';
  return typeof value === 'object' ? `a ${value.constructor ? value.constructor.name : 'object'}` :
                                     typeof value;
}

// Each type: what it takes, in words, and a check that throws a TypeError
// for a value of another type, a RangeError for one out of its range.
const TYPES = {
  enum: {
    takes: (o) => `one of ${o.values.join(', ')}`,
    check(o, v) {
      if (!o.values.includes(v)) {
        throw new TypeError(`pelluna: ${o.name} ${JSON.stringify(v)} is none of ${o.values.join(', ')}`);
      }
    },
  },
  boolean: {
    takes: () => 'true or false',
    check(o, v) {
      if (typeof v !== 'boolean') throw typeError(o, v);
    },
  },
  // o.range: [least, most], int32's whole range if not given.
  int32: {
    takes: () => 'a whole number',
    check(o, v) {
      if (!Number.isInteger(v)) throw typeError(o, v);
      const [least, most] = range(o);
      if (v < least || v > most) throw new RangeError(`pelluna: ${o.name} ${v} is outside ${least} to ${most}`);
    },
  },
  positive: {
    takes: () => 'a finite number above 0',
    check(o, v) {
      if (typeof v !== 'number' || !Number.isFinite(v)) throw typeError(o, v);
      if (!(v > 0)) throw new RangeError(`pelluna: ${o.name} ${v} is not above 0`);
    },
  },
  finite: {
    takes: () => 'a finite number',
    check(o, v) {
      if (typeof v !== 'number' || !Number.isFinite(v)) throw typeError(o, v);
    },
  },
  signal: {
    takes: () => 'an AbortSignal',
    check(o, v) {
      if (!(v instanceof AbortSignal)) throw typeError(o, v);
    },
  },
  picture: {takes: () => 'a picture', check() {}},  // resolvePicture checks it
};

const range = (o) => o.range || [INT32_MIN, INT32_MAX];
const typeError = (o, v) => new TypeError(`pelluna: ${o.name} takes ${TYPES[o.type].takes(o)}, not ${shown(v)}`);

// Every option of attach(). A boolean's attribute switches on what is off
// by default: 'static' makes a surface that is interactive by default still.
// The element reads an attribute with observed: false only when it builds.
export const OPTIONS = [
  {name: 'picture', type: 'picture', attribute: 'src'},
  {name: 'mode', type: 'enum', values: Object.keys(MODES), default: 'rain'},
  {name: 'kernel', type: 'enum', values: KERNELS, default: 'normal'},
  {name: 'interactive', type: 'boolean', default: true, attribute: 'static'},
  {name: 'dropSize', type: 'int32', default: 10},
  {name: 'dropStrength', type: 'int32', default: 500},
  {name: 'resolution', type: 'positive', default: undefined},  // undefined: the device's
  {name: 'paused', type: 'boolean', default: false},
  {name: 'trail', type: 'boolean', default: false},
  {name: 'trailSpacing', type: 'int32', range: [1, INT32_MAX], default: 8},
  {name: 'trailStrength', type: 'int32', default: 200},
  {name: 'engine', type: 'enum', values: ENGINES, default: 'auto'},
  {name: 'scaleToArea', type: 'boolean', default: false},
  {name: 'record', type: 'boolean', default: false, observed: false},
  {name: 'signal', type: 'signal', default: undefined, attribute: null},
];
for (const o of OPTIONS) {
  if (o.attribute === undefined) o.attribute = o.name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
}

// A value checked against its option's type: checkValue('x', 'finite', x).
export function checkValue(name, type, value) {
  TYPES[type].check({name, type}, value);
  return value;
}

// A value checked as the option of that name takes it: checkOption('trail', on).
export function checkOption(name, value) {
  const o = option(name);
  TYPES[o.type].check(o, value);
  return value;
}

// The options a page gave, checked, with the defaults filled in. Options
// the table does not name are left alone.
export function checkOptions(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new TypeError(`pelluna: the options must be an object, not ${shown(options)}`);
  const out = {};
  for (const o of OPTIONS) {
    const v = options[o.name];
    if (v === undefined) {
      out[o.name] = o.default;
    } else {
      TYPES[o.type].check(o, v);
      out[o.name] = v;
    }
  }
  return out;
}

const option = (name) => OPTIONS.find((o) => o.name === name);

export function checkMode(mode) {
  TYPES.enum.check(option('mode'), mode);
  return mode;
}

// The element's view of the table: each attribute and the option it sets
// from its value (null: the attribute is absent).
export const ATTRIBUTES = OPTIONS.filter((o) => o.attribute && o.type !== 'picture');

export function optionFromAttribute(o, value) {
  if (o.type === 'boolean') return value === null ? o.default : !o.default;
  if (value === null) return undefined;
  if (o.type === 'enum') return value;
  // A number as written; anything else reaches the check as it is, so the error shows it.
  const n = Number(value);
  return value.trim() !== '' && !Number.isNaN(n) ? n : value;
}
