import QtQuick
import Vokari.Ui

// The small line icons beside the titles of cards and rows. Only draws.
LineIcon {
    color: Theme.text_muted
    drawings: ({
        "wallet": IconPaths.wallet,
        "return": IconPaths.return_key,
        "mic": IconPaths.mic,
        "speaker": IconPaths.speaker,
        "key": IconPaths.key,
        "card": IconPaths.card,
        "monitor": IconPaths.monitor_square,
        "user": IconPaths.user,
        "shield": IconPaths.shield,
        "alert": IconPaths.alert
    })
}
