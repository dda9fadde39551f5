#include "app/CKORVEXApp.h"

int main(int argc, char **argv) {
    CKORVEXApp app(argc, argv);
    return app.Run();
}
