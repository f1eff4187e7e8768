import QtQuick
import Vokari.Ui

// The product mark at the top of the welcome step: always 72 px square.
ProductMark {
    objectName: "WizardLogo"
    implicitWidth: 72
    implicitHeight: 72
    width: 72
    height: 72
}
