import QtQml

// The Hi-Fi Cable guide's change rules. Both watched ints send the guide back to its first step;
// the second one never stays at 2 or more.
LayerOverflowRule {
    property int page_value: 0
    property int second_value: 0

    // The guide's go_to_step.
    signal go_to_step(int step)

    onPage_valueChanged: if (installed) go_to_step(0)
    onSecond_valueChanged: {
        if (!installed)
            return
        if (second_value >= 2)
            second_value = 1
        go_to_step(0)
    }
    Component.onCompleted: go_to_step(0)
}
