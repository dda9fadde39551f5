#pragma once

#include <QApplication>

// The application: starts the platform services, runs the main window modally and ends
// when it closes.
class CKORVEXApp {
  public:
    CKORVEXApp(int &argc, char **argv);
    CKORVEXApp(const CKORVEXApp &) = delete;
    CKORVEXApp &operator=(const CKORVEXApp &) = delete;

    // Runs the main window; the program's exit code.
    int Run();

  private:
    QApplication application_;
};
