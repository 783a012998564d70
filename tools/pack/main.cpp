// quarn-pack: writes, lists and unpacks resource packages.
#include <iostream>

#include "pack/PackTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return quarn::RunPackTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
