#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
# Fonts that write every name of the language lists: Inter (Latin, Cyrillic, Greek), Noto CJK
# (Chinese, Japanese, Korean), DejaVu (Arabic, Hebrew, Armenian, Georgian), Noto's UI faces (the
# Indic scripts, Thai, Lao, Khmer, Myanmar) and Abyssinica (Amharic); about 3 MB to download.
$SUDO apt-get install -y --no-install-recommends build-essential g++ cmake ninja-build pkg-config ccache git libboost1.81-dev libboost-url1.81-dev libssl-dev openssl ca-certificates nlohmann-json3-dev libtomlplusplus-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev libcubeb-dev libpulse-dev pulseaudio pulseaudio-utils dbus espeak-ng sox qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-shadertools-dev libgl-dev qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtqml-workerscript qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qttest qt6-translations-l10n fonts-noto-cjk fonts-inter fonts-dejavu-core fonts-noto-ui-core fonts-sil-abyssinica python3 xvfb xauth mingw-w64 g++-mingw-w64-x86-64-posix wine64 procps lld
$SUDO apt-get install -y --no-install-recommends libpng-dev libjpeg-dev
