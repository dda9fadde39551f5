#pragma once

// The ids of the About box: the dialog's own and its button's.
inline constexpr int kAboutDialog = 100;
inline constexpr int kAboutOkButton = 1;
