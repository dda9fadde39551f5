#pragma once

class QDialog;

// The logo window that is open now, as its opener records it (the logo window and the
// NV graphics logo window); null when none is, or once the recorded window is gone.
void SetOpenLogoWindow(QDialog *window);
QDialog *OpenLogoWindow();
