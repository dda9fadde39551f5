#pragma once

#include <string>

#include "link/SendControl.h"

// How the faces of the program show a send that takes a while: once it has run this long,
// with a text that says how far it has come.
inline constexpr int kSendProgressShownAfterMilliseconds = 300;

// "Sent 9000 of 20000 bytes", or the connection attempt with its time-out, or "Please
// wait…" before the send has said anything; in the language of IsChinese.
std::u16string SendProgressText(const SendProgress *progress);
