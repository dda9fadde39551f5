#pragma once

// A setting that could not be written to Printer.ini would silently be lost at the next
// opening, so every face says so: %1 is the file. Chinese first, English second.
inline constexpr char16_t kSettingsNotWrittenZh[] = u"无法写入设置文件 %1，设置未保存！";
inline constexpr char16_t kSettingsNotWrittenEn[] =
    u"The settings file %1 could not be written; the setting was not saved!";
