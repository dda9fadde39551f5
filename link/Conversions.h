#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Code pages the program converts text with. The "ANSI code page" is Windows-1252.
inline constexpr int kCodePagePortuguese = 860;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kAnsiCodePage = 1252;

// Hexadecimal digits to bytes; 0 means rejected or empty. input is read up to its first
// 00 byte or its end; output needs room for as many bytes as the input has and may be
// the input itself.
int32_t ParseHexText(const uint8_t *input, size_t inputLength, uint8_t *output);
std::vector<uint8_t> ParseHexText(std::string_view input);

// Bytes to the hexadecimal view: " %02X" per byte, CR LF after each line end.
std::u16string FormatHexView(std::string_view bytes);

// UTF-16 text to a code page. A character the page cannot hold becomes its default
// character "?"; composed (NFC) first when compose is set. No terminating zero.
std::string ToCodePage(std::u16string_view text, int codePage, bool compose = false);
// Code-page bytes to UTF-16, ending at the first 00 byte.
std::u16string FromCodePage(std::string_view bytes, int codePage);

// Helpers for the window layer's UTF-16 strings.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
