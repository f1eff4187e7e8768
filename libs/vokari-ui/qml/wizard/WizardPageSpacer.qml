import QtQuick

// An empty gap of fixed height between two blocks of the wizard's page.
Item {
    property var wizard: null

    objectName: "WizardPageSpacer"
    x: 32
    width: wizard ? wizard.block_width : 0
    Accessible.ignored: true
}
