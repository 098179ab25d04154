#include "app/GabbexApp.h"

int main(int argc, char* argv[]) {
    CGabbexApp app(argc, argv);
    return app.Run();
}
