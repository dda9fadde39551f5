#pragma once

#include <string>
#include <string_view>

#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// The label the advanced settings window shows for a printer code-table number, or an
// empty view for a number it does not offer.
std::string_view CodePageLabel(int code);

// The host code page that holds the characters of a printer code table (437 for the
// tables that have no counterpart here).
int HostCodePage(int code);

// Bytes of a host code page as characters, decoded with the printer's own tables; a byte
// sequence the page leaves out becomes "?".
std::u16string DecodeCodePage(std::string_view bytes, int host);

// Text bytes as the printer would print them: GBK in Chinese mode, otherwise the
// active code table.
std::u16string DecodePrinterText(const PrinterState &state, std::string_view bytes);

// The host code page of the printer's text: GBK in Chinese mode, otherwise the one of the
// active code table.
int PrinterTextHost(const PrinterState &state);

// Text bytes of host page HOST as the job log shows them (quoted, see LogText.h), without
// the characters in between where the page allows.
void AppendQuotedPrinterText(std::string &out, int host, std::string_view bytes);

// Texts of the setting commands, which the program sends in the ANSI code page, as UTF-8.
std::string DecodeSettingText(std::string_view bytes);

std::string Utf8(std::u16string_view text);

}  // namespace vprinter
