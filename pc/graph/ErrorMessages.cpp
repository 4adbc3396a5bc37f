// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/ErrorMessages.h"

#include "dos/GraphConstants.h"

namespace graph {

// Turns a result code into its text, one fixed sentence per known code. The messages about a
// missing or invalid driver or font file also put the given file name in brackets, exactly as the
// caller passes it, so an empty name leaves empty brackets.
std::string ErrorMessage(Integer code, const std::string& file) {
    switch (code) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "(BGI) graphics not installed";
        case grNotDetected:
            return "Graphics hardware not detected";
        case grFileNotFound:
            return "Device driver file not found (" + file + ")";
        case grInvalidDriver:
            return "Invalid device driver file (" + file + ")";
        case grNoLoadMem:
            return "Not enough memory to load driver";
        case grNoScanMem:
            return "Out of memory in scan fill";
        case grNoFloodMem:
            return "Out of memory in flood fill";
        case grFontNotFound:
            return "Font file not found (" + file + ")";
        case grNoFontMem:
            return "Not enough memory to load font";
        case grInvalidMode:
            return "Invalid graphics mode for selected driver";
        case grError:
            return "Graphics error";
        case grIOerror:
            return "Graphics I/O error";
        case grInvalidFont:
            return "Invalid font file (" + file + ")";
        case grInvalidFontNum:
            return "Invalid font number";
        case grInvalidVersion:
            return "Invalid version";
        // Codes without a case still give a text, with the number in it: a code of -99 reads
        // "Graphics error (-99)".
        default:
            return "Graphics error (" + std::to_string(code) + ")";
    }
}

}  // namespace graph
