#include "vokari/audio_host/host.hpp"

int main(int argc, char** argv) {
    return vokari::audio_host::host_main(vokari::audio_host::program_arguments(argc, argv));
}
