// Entry point of the cash-register program.
#include <cstdio>

#include "relata/date.h"

int main(int, char**) {
    std::printf("vido 2.0 (%s): the sale window is not part of this build yet\n",
                rt::Date::Today().ToString().c_str());
    return 0;
}
