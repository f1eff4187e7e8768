import QtQml

// The capture source picker's three list measurements, copied to the window. At creation they
// are written in the order b, c, a; afterwards each on its own change.
QtObject {
    property bool installed: false
    property var window: null
    property real metric_a: 0
    property real metric_b: 0
    property real metric_c: 0

    function write(name, value) {
        if (window)
            window[name] = value
    }

    onMetric_aChanged: if (installed) write("device_picker_metric_a", metric_a)
    onMetric_bChanged: if (installed) write("device_picker_metric_b", metric_b)
    onMetric_cChanged: if (installed) write("device_picker_metric_c", metric_c)
    Component.onCompleted: {
        installed = true
        write("device_picker_metric_b", metric_b)
        write("device_picker_metric_c", metric_c)
        write("device_picker_metric_a", metric_a)
    }
}
