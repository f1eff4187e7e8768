#include "vokari/ui/qt_texts.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTranslator>

namespace vokari::ui {

namespace {

QString& folder_override() {
    static QString folder;
    return folder;
}

bool chinese_installed = false;

// The words of Qt Quick's file dialog that Qt's Chinese catalogue lacks, in the words Qt's own
// widget dialog uses. Installed before Qt's catalogue, which wins wherever it has the word.
class QuickDialogWords final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "FileDialog") != 0) return {};
        if (qstrcmp(source, "Filter") == 0) return QString::fromUtf8("文件类型");
        if (qstrcmp(source, "File name") == 0) return QString::fromUtf8("文件名");
        return {};
    }
};

// One set of translators for the application: every window speaks the one interface language.
struct Translators {
    QPointer<QTranslator> quick_words;
    QPointer<QTranslator> qt;
};

Translators& translators() {
    static Translators t;
    if (!t.qt || !t.quick_words) {
        t.quick_words = new QuickDialogWords(QCoreApplication::instance());
        t.qt = new QTranslator(QCoreApplication::instance());
        chinese_installed = false;
    }
    return t;
}

QString translations_folder() {
    if (!folder_override().isEmpty()) return folder_override();
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// Qt Quick's button boxes write their standard buttons' words once, when the buttons are made:
// made again, they take the words of the language now in force.
void remake_standard_buttons(QQuickItem* item) {
    if (item->inherits("QQuickDialogButtonBox")) {
        const QVariant buttons = item->property("standardButtons");
        if (buttons.toInt() != 0) {
            item->setProperty("standardButtons", 0);
            item->setProperty("standardButtons", buttons);
        }
    }
    for (QQuickItem* child : item->childItems()) remake_standard_buttons(child);
}

}  // namespace

#ifdef VOKARI_TEST_SEAMS
void set_qt_translations_folder_for_test(const QString& folder) { folder_override() = folder; }
#endif

void follow_qt_language(QQuickWindow& window, QQmlEngine& engine, bool english) {
    if (!QCoreApplication::instance()) return;
    Translators& t = translators();
    const bool want_chinese = !english;
    if (want_chinese == chinese_installed) return;
    if (want_chinese) {
        // "qt_zh_CN" gathers the modules' catalogues (qtbase, qtdeclarative, ...). Without it
        // Qt's words all stay English rather than half of them turning Chinese.
        if (!t.qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                        translations_folder())) {
            return;
        }
        QCoreApplication::installTranslator(t.quick_words);
        QCoreApplication::installTranslator(t.qt);
    } else {
        QCoreApplication::removeTranslator(t.qt);
        QCoreApplication::removeTranslator(t.quick_words);
    }
    chinese_installed = want_chinese;
    engine.retranslate();
    if (window.contentItem()) remake_standard_buttons(window.contentItem());
}

}  // namespace vokari::ui
