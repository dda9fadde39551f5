#pragma once

#include <atomic>
#include <string>

// The last outcome message of the link and of most windows; safe to read and write
// from any thread.
std::u16string StatusText();
void SetStatusText(std::u16string text);

// Chooses the language of every message at the moment it is produced: set means
// Chinese, clear means English. Every run starts with it clear.
extern std::atomic<bool> IsChinese;

// Picks the Chinese or the English form of a message by IsChinese.
inline const char16_t *Pick(const char16_t *chinese, const char16_t *english) {
    return IsChinese.load() ? chinese : english;
}
