import QtQuick

// Holds the archive page's place in the history view until the archive screen exists.
Item {
    objectName: "ArchivePage"
}
