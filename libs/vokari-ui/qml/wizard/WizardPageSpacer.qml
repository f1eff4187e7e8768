import QtQuick

// An empty gap of fixed height between two blocks of the wizard's page.
Item {
    required property real block_width

    objectName: "WizardPageSpacer"
    x: 32
    width: block_width
    Accessible.ignored: true
}
