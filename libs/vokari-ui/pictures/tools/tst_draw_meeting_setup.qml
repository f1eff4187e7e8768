import QtQuick
import QtTest

// Draws our own mock-ups of a meeting program's audio menu for the setup example, one per
// platform and language, at the sizes the example lays out. Run from this folder:
//   QT_QPA_PLATFORM=offscreen qmltestrunner -input tst_draw_meeting_setup.qml
// and the four PNG files are written one folder up.
Item {
    id: stage
    width: 1100
    height: 1540

    // Device names per platform (on Linux as the sound server names them); the menu marks the two
    // the example asks for.
    readonly property var pictures: [
        { file: "meeting_setup_en_windows.png", w: 1094, h: 1437, en: true, mic: "CABLE Output (VB-Audio Virtual Cable)",
          speaker: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", own_mic: "Microphone (Realtek(R) Audio)", own_speaker: "Speakers (Realtek(R) Audio)" },
        { file: "meeting_setup_zh_windows.png", w: 376, h: 494, en: false, mic: "CABLE Output (VB-Audio Virtual Cable)",
          speaker: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", own_mic: "麦克风 (Realtek(R) Audio)", own_speaker: "扬声器 (Realtek(R) Audio)" },
        { file: "meeting_setup_en_linux.png", w: 1094, h: 1437, en: true, mic: "CABLE Output (VB-Audio Virtual Cable)",
          speaker: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", own_mic: "Built-in Audio Analog Stereo", own_speaker: "Built-in Audio Analog Stereo" },
        { file: "meeting_setup_zh_linux.png", w: 376, h: 494, en: false, mic: "CABLE Output (VB-Audio Virtual Cable)",
          speaker: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", own_mic: "内置音频 模拟立体声", own_speaker: "内置音频 模拟立体声" }
    ]
    property var shown: pictures[0]

    Rectangle {
        id: canvas
        width: stage.shown.w
        height: stage.shown.h
        color: "#F3F4F6"
        // Everything is drawn for a 376 px wide picture and scaled to the picture's width.
        readonly property real k: width / 376

        Rectangle {
            id: menu
            x: 16 * canvas.k
            y: 16 * canvas.k
            width: parent.width - 32 * canvas.k
            height: column.height + 16 * canvas.k
            radius: 10 * canvas.k
            color: "#FFFFFF"
            border.color: "#D1D5DB"
            border.width: Math.max(1, canvas.k)

            Column {
                id: column
                x: 0
                y: 8 * canvas.k
                width: parent.width
                Repeater {
                    model: [
                        { kind: "head", text: stage.shown.en ? "Select a microphone" : "选择麦克风" },
                        { kind: "item", text: stage.shown.en ? "Same as system" : "与系统一致", on: false },
                        { kind: "item", text: stage.shown.own_mic, on: false },
                        { kind: "item", text: stage.shown.mic, on: true },
                        { kind: "line" },
                        { kind: "head", text: stage.shown.en ? "Select a speaker" : "选择扬声器" },
                        { kind: "item", text: stage.shown.en ? "Same as system" : "与系统一致", on: false },
                        { kind: "item", text: stage.shown.own_speaker, on: false },
                        { kind: "item", text: stage.shown.speaker, on: true },
                        { kind: "line" },
                        { kind: "item", text: stage.shown.en ? "Test speaker and microphone…" : "测试扬声器和麦克风…", on: false },
                        { kind: "item", text: stage.shown.en ? "Audio settings…" : "音频设置…", on: false }
                    ]
                    delegate: Item {
                        id: row
                        required property var modelData
                        width: column.width
                        height: (modelData.kind === "line" ? 13 : modelData.kind === "head" ? 30 : 34) * canvas.k
                        Rectangle {
                            visible: row.modelData.kind === "line"
                            x: 12 * canvas.k
                            y: 6 * canvas.k
                            width: parent.width - 24 * canvas.k
                            height: Math.max(1, canvas.k)
                            color: "#E5E7EB"
                        }
                        Rectangle {
                            visible: row.modelData.on === true
                            x: 6 * canvas.k
                            width: parent.width - 12 * canvas.k
                            height: parent.height
                            radius: 6 * canvas.k
                            color: "#E8F0FE"
                        }
                        Text {
                            visible: row.modelData.on === true
                            x: 14 * canvas.k
                            anchors.verticalCenter: parent.verticalCenter
                            text: "✓"
                            font.pixelSize: 15 * canvas.k
                            font.bold: true
                            color: "#2F6FEB"
                        }
                        Text {
                            visible: row.modelData.kind !== "line"
                            x: 36 * canvas.k
                            width: parent.width - 48 * canvas.k
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.text || ""
                            elide: Text.ElideRight
                            font.pixelSize: (row.modelData.kind === "head" ? 12 : 13.5) * canvas.k
                            font.weight: row.modelData.kind === "head" || row.modelData.on ? 600 : 400
                            color: row.modelData.kind === "head" ? "#6B7280" : "#111827"
                        }
                    }
                }
            }
        }

        // Below the menu: the meeting's own window, so the picture fills its height.
        Rectangle {
            x: 16 * canvas.k
            y: menu.y + menu.height + 16 * canvas.k
            width: parent.width - 32 * canvas.k
            height: parent.height - y - 16 * canvas.k
            radius: 10 * canvas.k
            color: "#1F2937"
            Row {
                anchors.centerIn: parent
                spacing: 12 * canvas.k
                Repeater {
                    model: 2
                    delegate: Rectangle {
                        width: 44 * canvas.k
                        height: 44 * canvas.k
                        radius: 22 * canvas.k
                        color: "#374151"
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 44 * canvas.k
                radius: 10 * canvas.k
                color: "#111827"
            }
        }
    }

    TestCase {
        name: "DrawMeetingSetup"
        when: windowShown
        function test_draw() {
            for (let i = 0; i < stage.pictures.length; ++i) {
                stage.shown = stage.pictures[i]
                wait(50)
                const picture = grabImage(canvas)
                compare(picture.width, stage.pictures[i].w)
                picture.save(Qt.resolvedUrl("../" + stage.pictures[i].file).toString().replace("file://", ""))
            }
        }
    }
}
