// SPDX-License-Identifier: GPL-2.0-or-later
// One include, compiled with a layer's own view of the tree: a header outside that view must
// not be found.
#include PROBE_HEADER
