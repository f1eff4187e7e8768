import QtQuick
import Vokari.Ui
import QtQuick.Layouts

// The line under the demo card naming two abilities of the product.
RowLayout {
    id: row
    objectName: "feature_row"

    property var page: null

    height: 22.4
    spacing: page && page.narrow ? 12 : 24

    Repeater {
        model: [
            { icon: "voice", en: "Two-way voice translation", zh: "双向语音翻译" },
            { icon: "caption", en: "Original + translation", zh: "原文译文同步" },
        ]
        delegate: RowLayout {
            id: feature
            required property var modelData
            objectName: modelData.icon + "_feature"
            spacing: 8
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            Layout.preferredHeight: 22.4
            Item {
                Layout.preferredWidth: 16
                Layout.minimumWidth: 16
                Layout.maximumWidth: 16
                Layout.preferredHeight: 22.4
                LandingIcon {
                    y: 3.2
                    width: 16
                    height: 16
                    icon: feature.modelData.icon
                }
            }
            LandingText {
                objectName: "label"
                text: row.page && row.page.english_ui ? feature.modelData.en : feature.modelData.zh
                font_size: 14
                color: Theme.landing_text_secondary
                Layout.preferredHeight: 22.4
                Layout.preferredWidth: implicitWidth
            }
        }
    }
    Item { Layout.fillWidth: true }
}
