// SPDX-License-Identifier: MIT
// The page's script on the entry point that needs no file beside it.
import {Ripple} from 'pelluna/inline';
import {start} from './ripple-page.js';

start(Ripple);
