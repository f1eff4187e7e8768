// The gallery's text checks on small scenes: each case is one text placed as screens place them.
#include "text_checks.hpp"

#include <gtest/gtest.h>

#include "offscreen_app.hpp"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

using namespace vokari::ui::gallery;

// A 400 × 200 window holding `body`.
struct Scene {
    // Members are built in the order declared, so the application exists before the engine and the
    // window that need it.
    QGuiApplication& application = offscreen_app();
    QQmlEngine engine;
    // Declared after the engine so that it is destroyed first: the QML objects go while their
    // engine still lives.
    std::unique_ptr<QQuickWindow> window;

    explicit Scene(const QString& body) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nWindow { width: 400; height: 200; visible: true\n%1\n}").arg(body).toUtf8(),
                          QUrl());
        // The caller owns what create() returns, so the pointer takes it over. It stays null when
        // the QML has an error or its outermost object isn't a window.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        // A constructor can't use ASSERT macros, so the failure is only recorded here; each test
        // then asserts root() before going on.
        if (!window) ADD_FAILURE() << component.errorString().toStdString();
    }
    QQuickItem* root() const { return window ? window->contentItem() : nullptr; }
};

// Put between quotes in QML source, so it must hold no double quote or backslash.
const QString kLong = QStringLiteral("A sentence that is far too long for a box of one hundred pixels");

TEST(TextChecks, CutTexts) {
    struct Case {
        const char* name;
        QString body;
        bool cut;
    };
    // Neighbouring cases differ in the one property that decides. Eliding or wrapping makes the
    // long sentence acceptable at width 100, but a single word has no place to break at width 40,
    // and a line limit drops words without an ellipsis. At x 370 only 30 pixels of the window are
    // left. A Flickable excuses a wide text only if its content is wider than itself, 200 against
    // 60; extra height doesn't help. Text that can't be seen at all doesn't count as cut.
    const Case cases[] = {
        {"wider than its box", QStringLiteral("Text { width: 100; text: \"%1\" }").arg(kLong), true},
        {"elided in its box", QStringLiteral("Text { width: 100; elide: Text.ElideRight; text: \"%1\" }").arg(kLong), false},
        {"wrapped in its box", QStringLiteral("Text { width: 100; wrapMode: Text.WordWrap; text: \"%1\" }").arg(kLong), false},
        {"a word too long to wrap",
         QStringLiteral("Text { width: 40; wrapMode: Text.WordWrap; text: \"Internationalization\" }"), true},
        {"lines cut off", QStringLiteral("Text { width: 100; wrapMode: Text.WordWrap; maximumLineCount: 1; text: \"%1\" }").arg(kLong),
         true},
        {"fits", QStringLiteral("Text { text: \"Ready\" }"), false},
        {"cut by a clipping parent",
         QStringLiteral("Item { width: 60; height: 30; clip: true; Text { text: \"Connecting\" } }"), true},
        {"past the window's edge", QStringLiteral("Text { x: 370; text: \"Translating\" }"), true},
        {"in a view that scrolls sideways",
         QStringLiteral("Flickable { width: 60; height: 30; clip: true; contentWidth: 200; Text { text: \"Select audio device\" } }"),
         false},
        {"in a view that scrolls only up and down",
         QStringLiteral("Flickable { width: 60; height: 30; clip: true; contentHeight: 200; Text { text: \"Select audio device\" } }"),
         true},
        {"hidden in an empty clip", QStringLiteral("Item { width: 0; height: 0; clip: true; Text { text: \"Mg\" } }"), false},
        {"invisible", QStringLiteral("Text { width: 10; visible: false; text: \"%1\" }").arg(kLong), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine and window for each case, so a text from one can't be counted in the next.
        Scene scene(c.body);
        ASSERT_TRUE(scene.root());
        // Expecting exactly 1 also catches a text reported twice. The second call lists the texts
        // found if the count is wrong.
        EXPECT_EQ(clipped_texts(scene.root()).size(), c.cut ? 1 : 0) << clipped_texts(scene.root()).join(u'\n').toStdString();
    }
}

TEST(TextChecks, WordsOfTheOtherLanguage) {
    struct Case {
        const char* name;
        QString text;
        // Texts that come from the user or their system rather than the interface; either check
        // lets them pass in any language.
        QStringList user_data;
        bool latin;  // found in the Chinese interface
        bool han;    // found in the English interface
    };
    // The two results are independent, so a text may be found by both checks or by neither.
    // INVALID_CODE shows how place matters: before a colon and a Chinese message it passes the
    // Latin check, while inside a Chinese sentence, or before an English message, it is found.
    // Names, units, addresses and paths don't make a Chinese text Latin. LIVE TRANSLATION passes
    // as a whole label, yet TRANSLATION after another word does not.
    const Case cases[] = {
        {"Chinese sentence", QStringLiteral("准备好了就开始"), {}, false, true},
        {"English sentence", QStringLiteral("Ready when you are"), {}, true, false},
        {"names and codes", QStringLiteral("配置 API Key · Qwen Live · VokariVirtualMic · 24 kHz · RTC ID"), {}, false, true},
        {"a model name", QStringLiteral("千问 qwen3.8-livetranslate"), {}, false, true},
        {"an address and a path", QStringLiteral("详情 https://vb-audio.com/Cable/ 或 /home/u/settings.toml"), {}, false, true},
        {"an error code as a message", QStringLiteral("INVALID_CODE: wrong code"), {}, true, false},
        {"a service's code before its Chinese message", QStringLiteral("INVALID_CODE: 验证码错误"), {}, false, true},
        {"a code inside a sentence", QStringLiteral("请检查 INVALID_CODE"), {}, true, true},
        {"the landing's label, the same in both languages", QStringLiteral("LIVE TRANSLATION"), {}, false, false},
        {"an English label", QStringLiteral("Meeting TRANSLATION"), {}, true, false},
        {"a device the user has", QStringLiteral("Built-in Microphone"), {QStringLiteral("Built-in Microphone")}, false, false},
        {"a language by its own name", QStringLiteral("中文 ⇄ English"), {}, false, false},
        {"a caption someone said", QStringLiteral("大家早上好"), {QStringLiteral("大家早上好")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text becomes part of a QML string, so a case with a double quote or backslash would
        // need escaping.
        Scene scene(QStringLiteral("Text { objectName: \"t\"; text: \"%1\" }").arg(c.text));
        ASSERT_TRUE(scene.root());
        // Both checks run on the same scene with the same user data, so each case also shows that
        // the other check stays quiet where it should.
        EXPECT_EQ(latin_texts(scene.root(), c.user_data).size(), c.latin ? 1 : 0);
        EXPECT_EQ(han_texts(scene.root(), c.user_data).size(), c.han ? 1 : 0);
    }
}

}  // namespace
