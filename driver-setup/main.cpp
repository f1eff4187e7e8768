#include "vokari/driver_setup/setup.hpp"

int main(int argc, char** argv) {
    vokari::driver_setup::restrict_library_search();
    return vokari::driver_setup::setup_main(vokari::driver_setup::program_arguments(argc, argv));
}
