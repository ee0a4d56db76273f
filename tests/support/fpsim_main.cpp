// The framed-protocol fiscal device simulator as a program of its own, for the end-to-end
// tests: prints the terminal a driver opens, answers until its standard input closes, then
// writes what it printed (its journal) to the file named by its argument.
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/ptyframeddevice.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vido_fpsim JOURNAL_FILE\n";
        return 2;
    }
    vt::PtyFramedDevice sim;
    if (!sim.IsValid()) {
        std::cerr << "no pseudo-terminal\n";
        return 1;
    }
    std::cout << sim.Path() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sim.Stop();
    std::ofstream out(argv[1]);
    for (const std::string& printed : sim.Device().Journal()) out << printed << "\n";
    return out ? 0 : 1;
}
