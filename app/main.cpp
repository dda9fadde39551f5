/*
 * Registers the window openers before Run, whose result becomes the exit status.
 */
#include "app/CKORVEXApp.h"
#include "app/WindowOpeners.h"

int main(int argc, char **argv) {
    CKORVEXApp app(argc, argv);
    RegisterWindowOpeners();
    return app.Run();
}
