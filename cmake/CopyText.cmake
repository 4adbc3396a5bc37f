# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -DFROM=file -DTO=file -P CopyText.cmake: copies a text file with Windows line ends.
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO}.new "${text}")
file(COPY_FILE ${TO}.new ${TO} ONLY_IF_DIFFERENT)
file(REMOVE ${TO}.new)
