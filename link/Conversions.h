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
// The same into a fresh block; empty when rejected or empty.
std::vector<uint8_t> ParseHexText(std::string_view input);

// Bytes to the hexadecimal view: " %02X" per byte, CR LF after each line end, the first
// blank removed. The bytes are read up to their first 00 byte or their end.
std::u16string FormatHexView(std::string_view bytes);

// True for the three code pages above, the only ones the program converts with.
bool IsSupportedCodePage(int codePage);

// UTF-16 text to a code page. A character the page cannot hold becomes its default
// character "?"; composed (NFC) first when compose is set. No terminating zero. An
// unsupported code page gives an empty block.
std::string ToCodePage(std::u16string_view text, int codePage, bool compose = false);
// The characters of text that the code page cannot hold, which ToCodePage would turn
// into "?": each once, in the order they first appear (an unpaired surrogate counts as a
// character). Empty when every character fits.
std::vector<char32_t> CharactersOutsideCodePage(std::u16string_view text, int codePage,
                                                bool compose = false);
// Code-page bytes to UTF-16, ending at the first 00 byte; a byte sequence the page does
// not define becomes "?". An unsupported code page gives an empty text.
std::u16string FromCodePage(std::string_view bytes, int codePage);

// Helpers for the window layer's UTF-16 strings; ill-formed input becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
