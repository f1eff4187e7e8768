import QtQuick
import Vokari.Ui

// The shared line icons of buttons and fields. Only draws.
LineIcon {
    drawings: ({
        "search": IconPaths.search,
        "download": IconPaths.download,
        "wave": IconPaths.wave,
        "trash": IconPaths.trash,
        "close": IconPaths.close,
        "copy": IconPaths.copy,
        "refresh": IconPaths.refresh,
        "play": IconPaths.play,
        "stop": IconPaths.stop
    })
    filled_names: ["play", "stop"]
}
