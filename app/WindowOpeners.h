#pragma once

// Connects the main window's buttons and menu commands to the windows they open: the
// advanced settings, black mark, logo, printer network, automatic-IP and communication
// settings windows and the network monitor. Call once before the main window is made.
void RegisterWindowOpeners();
