// SPDX-License-Identifier: MIT
// The page's script as an app writes it: the package by its name.
import {Ripple} from 'pelluna';
import {start} from './ripple-page.js';

start(Ripple);
