// Checks of the texts a gallery scene puts on screen: texts cut by their box or by a clipping
// parent, Chinese in the English interface and English words in the Chinese one.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "gallery.hpp"

class QQuickItem;

namespace vokari::ui::gallery {

// Every visible text of the tree that holds a Han character once `user_data` and the languages'
// own names are taken out, as "path: text".
QStringList han_texts(const QQuickItem* root, const QStringList& user_data);

// Every visible text of the tree that holds a Latin word other than a name or a code once
// `user_data` is taken out.
QStringList latin_texts(const QQuickItem* root, const QStringList& user_data);

// Every visible text that is cut: wider than its box without eliding, or partly outside a
// clipping parent or the window. Texts inside a scrolling view are left to the view.
QStringList clipped_texts(const QQuickItem* root);

// Runs every scene at the window's smallest size `smallest` in both themes, built in Chinese and
// then switched to English, and prints each finding; returns the program's exit code. `also`, when
// set, runs after each look's checks on the same settled screen, named as each_look names it.
int check_texts(const MainWindow& w, const QString& prefix, const std::vector<Scene>& scenes, int settle_ms,
                const QStringList& user_data, QSize smallest,
                const std::function<void(const Scene&, const QString&)>& also = {});

}  // namespace vokari::ui::gallery
