// The update script host: vido-scripthost <script>.
#include "platform/scripthost/scripthost.h"

int main(int argc, char** argv) { return platform::scripthost::Main(argc, argv); }
