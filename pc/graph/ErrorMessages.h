// SPDX-License-Identifier: GPL-2.0-or-later
// The library's message for a result code.
#pragma once
#include <string>

#include "dos/Types.h"

namespace graph {

// `file` is the driver or font file the library sought last, named by some messages.
std::string ErrorMessage(Integer code, const std::string& file);

}  // namespace graph
