import QtQuick

// Stands in a layer whose screen is not built yet: it has the layer's name and nothing else, so
// that the window's conditions, order and keys are complete around it.
Item {
    property string layer_name: ""
    // Any state of the instance: a layer shown again starts from here.
    property int local_state: 0

    objectName: layer_name
    anchors.fill: parent
}
