// Drives the app offscreen through each of its screens and states, at the two phone sizes, and
// writes what it shows as PNG files: `quilm_screenshots <folder>`. Every picture is checked as a
// reviewer would check it (see screen_check.hpp); the program fails when one does not pass.
//
// The root flow runs as the app runs it, with the real library: onboarding, a created wallet's
// backup, home. The home screen then gets a scripted wallet, so that syncing, failures, the
// largest balance and each refusal of a send can be shown without a node.

#include <QtQml/qqmlextensionplugin.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/screenshots/scene_wallet.hpp"
#include "QUILM/screenshots/screen_check.hpp"
#include "QUILM/src/app_settings.hpp"
#include "QUILM/src/appearance.hpp"
#include "QUILM/src/backup_view.hpp"
#include "QUILM/src/content_view.hpp"
#include "QUILM/src/home_view.hpp"
#include "QUILM/src/onboard_view.hpp"
#include "QUILM/src/split_words.hpp"

Q_IMPORT_QML_PLUGIN(QUILMPlugin)

namespace quillmere::app::screens {
namespace {

// A node address nothing listens on: every call to it fails at once.
constexpr const char* deadNode = "http://127.0.0.1:9";
constexpr const char* largest = "184467440737.09551615";  // 2^64 - 1 motes

HistoryView entry(std::string direction, std::string amount, std::string memo, std::optional<std::uint64_t> height) {
  HistoryView h;
  h.direction = std::move(direction);
  h.amount = std::move(amount);
  h.fee = h.direction == "Sent" ? "0.00100000" : "0.00000000";
  h.memo = std::move(memo);
  h.height = height;
  h.pending = !height.has_value();
  h.timestamp = 1765700000;
  h.txid = "00";
  return h;
}

std::vector<HistoryView> everydayHistory() {
  return {
      entry("Sent", "0.25000000", "coffee", std::nullopt),
      // 70 characters: cut to one line by the row.
      entry("Received", "1.50000000", "Rent for March and April, split three ways; thanks for the deposit, Bo", 1234501),
      entry("Mined", "12.50000000", "", 1233000),
      entry("Sent", "0.00100000", "test", 1232990),
      entry("Received", "1234.12345678", "salary", 1200000),
      entry("Received", "3.00000000", "", 1100000),
  };
}

// Amounts up to a million with every decimal beside everyday ones, and heights of seven digits:
// a row whose amount does not fit beside its texts gives it a line of its own.
std::vector<HistoryView> longAmountsHistory() {
  return {
      entry("Received", "1234567.12345678", "salary", 1200000),
      entry("Sent", "1234567.12345678", "rent for the whole building", 1234567),
      entry("Received", "1234.12345678", "salary", 1200000),
      entry("Mined", "12.50000000", "", 1233000),
      entry("Sent", "0.25000000", "coffee", std::nullopt),
  };
}

BalanceView everydayBalance() {
  return {"1247.62345678", "12.50000000", "0.25100000", "1260.12345678", 1234567, 1234567};
}

class Driver {
 public:
  Driver(QString outDir, QSize size, QString scratch) : outDir_(std::move(outDir)), size_(size), scratch_(scratch) {}

  bool run();
  const QStringList& faults() const { return faults_; }
  const QStringList& written() const { return written_; }
  const QStringList& disabledChecks() const { return disabledChecks_; }

 private:
  QQuickWindow* window() const { return window_; }
  template <class T>
  T* model() const {
    return window_->findChild<T*>();
  }
  QQuickItem* item(const char* name) const;
  void settle(int turns = 6);
  // A sheet slides, or a shield still takes the taps after a sheet, a screen or a tab changed.
  bool restless() const;
  void click(const char* name);
  // Two taps 60 ms apart on the title at the leading edge of `name`, as a hasty thumb does.
  void doubleTap(const char* name);
  // Drags the open sheet down by its bar by `share` of its height, slowly, pictured mid-drag as
  // `scene` when one is given, and lets go: past a third the sheet must close as Close does, short
  // of it spring back to rest.
  void dragSheet(double share, const QString& scene = {});
  // `show`: the object name of an item to scroll into view first; else the screen's top.
  void snap(const QString& scene, const char* show = nullptr);
  void grab(const QString& scene);
  QList<QQuickItem*> scrollables() const;
  void reveal(const char* name);
  void scrollTo(QQuickItem* flickable, double y);
  void fault(const QString& scene, const QString& what) { faults_ << size_label() + " " + scene + ": " + what; }
  QString size_label() const { return QStringLiteral("%1x%2").arg(size_.width()).arg(size_.height()); }

  void onboarding();
  void backup();
  void home();
  void sendErrors();
  void secrets();

  QString outDir_;
  QSize size_;
  QString scratch_;
  QQmlApplicationEngine* engine_ = nullptr;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<ScreenCheck> check_;
  std::shared_ptr<SceneWallet> wallet_;
  std::string nodeError_;
  bool syncHeld_ = false;
  int counter_ = 0;
  QStringList faults_;
  QStringList written_;
  QStringList disabledChecks_;
};

bool onOverlay(const QQuickItem* item) {
  for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
    if (p->inherits("QQuickOverlay")) return true;
  }
  return false;
}

QQuickItem* Driver::item(const char* name) const {
  // Names repeat between a screen and its sheet ("sendButton"): what is on top wins, then what
  // is visible.
  const QList<QQuickItem*> all = window_->findChildren<QQuickItem*>(QString::fromLatin1(name));
  QQuickItem* best = nullptr;
  int bestRank = -1;
  for (QQuickItem* candidate : all) {
    const int rank = (candidate->isVisible() ? 1 : 0) + (onOverlay(candidate) ? 2 : 0);
    if (rank > bestRank) {
      best = candidate;
      bestRank = rank;
    }
  }
  return best;
}

// Lets background tasks end and their results, the layout and the drawing catch up.
void Driver::settle(int turns) {
  for (int i = 0; i < turns; ++i) {
    // A sync held open on purpose never ends while it is held.
    if (!syncHeld_) QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
  // A sheet is drawn where it rests, not on its way in or out, and the next tap reaches it.
  const QDeadlineTimer limit(10'000);
  while (restless() && !limit.hasExpired()) QTest::qWait(10);
}

bool Driver::restless() const {
  if (!window_) return false;
  for (const QObject* sheet : window_->findChildren<QObject*>(QStringLiteral("sheet"))) {
    if (sheet->property("moving").toBool()) return true;
  }
  for (const QQuickItem* item : window_->findChildren<QQuickItem*>()) {
    const QVariant resting = item->property("resting");
    if (resting.isValid() && !resting.toBool()) return true;
  }
  return false;
}

void Driver::click(const char* name) {
  QQuickItem* target = item(name);
  if (!target || !target->isVisible()) {
    fault(QStringLiteral("click"), QStringLiteral("no visible %1").arg(QString::fromLatin1(name)));
    return;
  }
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  settle();
}

void Driver::doubleTap(const char* name) {
  QQuickItem* target = item(name);
  if (!target || !target->isVisible()) {
    fault(QStringLiteral("double tap"), QStringLiteral("no visible %1").arg(QString::fromLatin1(name)));
    return;
  }
  const QPoint at =
      target->mapToScene(QPointF(target->property("leftPadding").toDouble() + 12, target->height() / 2)).toPoint();
  // No turn of the event loop between the taps: on a busy machine one turn could outlast the
  // sheet's slide, and the second tap would come after it.
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at, 60);
  settle();
}

void Driver::dragSheet(double share, const QString& scene) {
  auto* home = model<HomeView>();
  const QString what = scene.isEmpty() ? QStringLiteral("drag") : scene;
  QQuickItem* title = item("sheetTitle");
  QObject* sheet = window_->findChild<QObject*>(QStringLiteral("sheet"));
  if (!home || !home->sheet() || !title || !sheet) {
    fault(what, QStringLiteral("no open sheet to drag"));
    return;
  }
  const double rest = sheet->property("y").toDouble();
  const int down = static_cast<int>(sheet->property("height").toDouble() * share);
  const QPoint from = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, from);
  // Ten points every 40 ms (the events' own clock): a slow drag, not a flick.
  for (int moved = 0; moved < down;) {
    moved = std::min(down, moved + 10);
    QTest::mouseMove(window_, from + QPoint(0, moved), 40);
  }
  if (sheet->property("y").toDouble() < rest + down - 20)
    fault(what, QStringLiteral("the sheet does not follow the finger"));
  if (!scene.isEmpty()) {
    settle();
    grab(scene);
  }
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, down), 40);
  const bool closes = share > 1.0 / 3;
  const QDeadlineTimer limit(10'000);
  while (!closes && sheet->property("y").toDouble() != rest && !limit.hasExpired()) QTest::qWait(10);
  settle();
  if (closes && home->sheet()) fault(what, QStringLiteral("a drag past a third leaves the sheet open"));
  if (!closes && (!home->sheet() || sheet->property("y").toDouble() != rest))
    fault(what, QStringLiteral("a short drag does not spring back"));
}

// The flickables of what is on top: the open sheet, else the screen.
QList<QQuickItem*> Driver::scrollables() const {
  QList<QQuickItem*> found;
  QList<QQuickItem*> inOverlay;
  bool sheetOpen = false;
  for (QQuickItem* it : check_->drawnItems()) {
    const bool overlay = onOverlay(it);
    sheetOpen = sheetOpen || overlay;
    if (!it->inherits("QQuickFlickable")) continue;
    if (it->property("contentHeight").toDouble() <= it->height() + 1) continue;
    (overlay ? inOverlay : found).append(it);
  }
  return sheetOpen ? inOverlay : found;
}

void Driver::scrollTo(QQuickItem* flickable, double y) {
  const double top = flickable->property("originY").toDouble();
  const double end = top + flickable->property("contentHeight").toDouble() - flickable->height();
  flickable->setProperty("contentY", std::clamp(top + y, top, std::max(top, end)));
}

// Scrolls the screen so that the item named `name` is in view, as a user would to read it.
void Driver::reveal(const char* name) {
  QQuickItem* target = item(name);
  if (!target) return;
  for (QQuickItem* flickable : scrollables()) {
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const QPointF at = target->mapToItem(content, QPointF(0, target->height()));
    scrollTo(flickable, at.y() + 16 - flickable->height());
  }
  settle();
}

// Writes the window as it is now, and once more scrolled to the end when the content is longer
// than the window; checks both.
void Driver::snap(const QString& scene, const char* show) {
  settle();
  for (QQuickItem* f : scrollables()) scrollTo(f, 0);
  if (show) reveal(show);
  settle();
  grab(scene);
  QList<QQuickItem*> longer = scrollables();
  if (longer.isEmpty()) return;
  QList<double> before;
  for (QQuickItem* f : longer) {
    before << f->property("contentY").toDouble();
    scrollTo(f, 1e9);
  }
  settle();
  grab(scene + QStringLiteral("-end"));
  for (int i = 0; i < longer.size(); ++i) longer[i]->setProperty("contentY", before[i]);
  settle();
}

void Driver::grab(const QString& scene) {
  const QString name = QStringLiteral("%1-%2").arg(++counter_, 2, 10, QLatin1Char('0')).arg(scene);
  const QImage image = window_->grabWindow();
  const QString path = QDir(outDir_).filePath(name + QStringLiteral(".png"));
  if (image.isNull() || !image.save(path)) fault(name, QStringLiteral("could not write %1").arg(path));
  written_ << path;
  std::fprintf(stderr, "%s\n", qPrintable(path));
  for (const QString& f : check_->layoutFaults()) fault(name, f);
  QStringList checked;
  for (const QString& f : check_->disabledFaults(&checked)) fault(name, f);
  for (const QString& c : checked) disabledChecks_ << size_label() + " " + name + ": " + c;
}

void Driver::onboarding() {
  snap(QStringLiteral("onboarding"));

  model<OnboardView>()->toggleRestore();
  item("wordsField")->setProperty(
      "text", QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident "
                             "account accuse achieve acid acoustic acquire across act action actor actress actual"));
  item("heightField")->setProperty("text", QStringLiteral("1200000"));
  snap(QStringLiteral("onboarding-restore"));

  item("wordsField")->setProperty("text", QStringLiteral("not a phrase"));
  model<OnboardView>()->submitRestore();
  settle();
  snap(QStringLiteral("onboarding-restore-refused"));
}

void Driver::backup() {
  auto* root = model<ContentView>();
  root->tipOfDefaultNode = [] { return std::uint64_t{0}; };
  model<OnboardView>()->create();
  for (int i = 0; i < 200 && root->screen() != ContentView::Screen::Backup; ++i) settle(1);
  if (root->screen() != ContentView::Screen::Backup) {
    fault(QStringLiteral("backup"), root->err() ? QString::fromStdString(*root->err()) : QStringLiteral("no backup screen"));
    return;
  }
  const QStringList words = splitWords(QString::fromStdString(*root->phrase()));

  item("wordAField")->setProperty("text", words.at(3));
  item("wordBField")->setProperty("text", QStringLiteral("wrong"));
  settle();
  if (item("doneButton")->isEnabled()) fault(QStringLiteral("backup"), QStringLiteral("a wrong word 18 enables the button"));
  snap(QStringLiteral("backup-check-failing"));

  model<BackupView>()->copyPhrase();
  item("wordBField")->setProperty("text", QStringLiteral(" ") + words.at(17).toUpper());
  settle();
  if (!item("doneButton")->isEnabled()) fault(QStringLiteral("backup"), QStringLiteral("the right words leave the button disabled"));
  snap(QStringLiteral("backup-check-passing"));
}

void Driver::home() {
  auto* root = model<ContentView>();
  const std::shared_ptr<MobileWallet> real = root->wallet();
  model<BackupView>()->done();
  settle();
  // The real wallet's first sync fails against the dead node; its words, address and the
  // node's failure text are what the scenes show.
  std::string phrase, viewKey, address;
  try {
    phrase = real->recoveryPhrase();
    viewKey = real->viewKey();
    address = real->address();
    real->sync(deadNode);
  } catch (const MobileError& e) {
    nodeError_ = e.msg();
  } catch (const std::exception& e) {
    nodeError_ = e.what();
  }
  wallet_ = std::make_shared<SceneWallet>(SceneWallet::Script{address, phrase, viewKey, 2, std::nullopt, std::nullopt,
                                                              everydayBalance(), everydayHistory()});
  auto* home = model<HomeView>();
  home->setWallet(wallet_);

  wallet_->holdSyncs(true);
  syncHeld_ = true;
  home->refresh();
  snap(QStringLiteral("home-syncing"));
  syncHeld_ = false;
  wallet_->holdSyncs(false);
  settle();
  snap(QStringLiteral("home-synced"));

  wallet_->edit([&](auto& s) { s.syncError = nodeError_; });
  home->refresh();
  settle();
  snap(QStringLiteral("home-sync-failed"), "err");
  wallet_->edit([](auto& s) { s.syncError.reset(); });

  home->setHide(true);
  snap(QStringLiteral("home-hidden"));
  home->setHide(false);

  home->setTab(Tab::activity);
  snap(QStringLiteral("activity"));

  wallet_->edit([](auto& s) { s.history = longAmountsHistory(); });
  home->refresh();
  settle();
  snap(QStringLiteral("activity-long-amounts"));
  home->setTab(Tab::wallet);
  snap(QStringLiteral("home-long-amounts"), "recentList");
  wallet_->edit([](auto& s) { s.history = everydayHistory(); });
  home->refresh();
  settle();

  home->setTab(Tab::settings);
  snap(QStringLiteral("settings"));
  home->setTab(Tab::wallet);

  home->setSheet(Sheet::receive);
  snap(QStringLiteral("receive"));
  dragSheet(0.25, QStringLiteral("receive-dragged"));
  dragSheet(0.45);
  home->setSheet(std::nullopt);

  home->setSheet(Sheet::send);
  snap(QStringLiteral("send-empty"));
  home->setTo("qm1" + address.substr(3));
  home->setAmt("1.5");
  home->setMemo("rent");
  snap(QStringLiteral("send-filled"));
  // Dragged away, the form keeps what was typed, as Close leaves it.
  dragSheet(0.45);
  if (home->to() != "qm1" + address.substr(3) || home->amt() != "1.5" || home->memo() != "rent")
    fault(QStringLiteral("send-dragged"), QStringLiteral("a drag that closes the send sheet changes the form"));
  home->setSheet(std::nullopt);
  settle();

  sendErrors();
  secrets();

  // The largest amount there can be, in every place an amount shows.
  wallet_->edit([](auto& s) {
    s.balance = BalanceView{largest, largest, "0.00000000", largest, 18446744073709551615ull, 18446744073709551615ull};
    s.history = {entry("Received", largest, "everything at once", 1234567), entry("Sent", largest, "", std::nullopt),
                 entry("Received", "1.50000000", "rent", 1234566), entry("Mined", "0.00000001", "", 1)};
  });
  home->setTab(Tab::wallet);
  home->refresh();
  settle();
  snap(QStringLiteral("home-largest-balance"));
  home->setTab(Tab::activity);
  snap(QStringLiteral("activity-largest-amounts"));
  home->setTab(Tab::wallet);
}

// Each refusal of a send, as the wallet tab shows it after the sheet closed.
void Driver::sendErrors() {
  auto* home = model<HomeView>();
  const std::string other = "qm1" + std::string(136, 'x');
  struct Refusal {
    const char* slug;
    std::string to, amt, error;
  };
  const Refusal refusals[] = {
      {"address", "qm1notanaddress", "1", "address: malformed address"},
      {"empty-amount", other, " ", "enter a positive amount"},
      {"decimals", other, "0.123456789", "at most 8 decimal places"},
      {"not-a-number", other, "1e5", "not a number"},
      {"zero", other, "0", "amount too small or too large"},
      {"own-address", home->address(), "1", "that is your own address"},
      {"funds", other, "2000", "insufficient funds: have 1247.62345678 QUILM, need 2000.00100000 QUILM"},
      {"node", other, "1", nodeError_},
  };
  for (const Refusal& r : refusals) {
    wallet_->edit([&](auto& s) { s.sendError = r.error; });
    home->setTab(Tab::wallet);
    home->setTo(r.to);
    home->setAmt(r.amt);
    home->setMemo("");
    home->setSheet(Sheet::send);
    settle();
    click("sendButton");
    settle();
    if (home->sheet() || home->errText() != QString::fromStdString(MobileError::Failed(r.error).localizedDescription())) {
      fault(QLatin1String(r.slug), QStringLiteral("the refused send does not show its error"));
    }
    snap(QStringLiteral("send-refused-%1").arg(QLatin1String(r.slug)), "err");
  }

  // The second tap of a double tap on Send lands on nothing: one send, no other sheet, and the
  // refusal in view on the wallet tab.
  const std::size_t sendsBefore = wallet_->sends();
  wallet_->edit([&](auto& s) { s.sendError = refusals[6].error; });
  home->setTo(other);
  home->setAmt("2000");
  home->setSheet(Sheet::send);
  settle();
  doubleTap("sendButton");
  if (home->sheet() || wallet_->sends() != sendsBefore + 1) {
    fault(QStringLiteral("double-tap"), QStringLiteral("a double tap on Send sent twice or opened another sheet"));
  }
  snap(QStringLiteral("send-double-tap"), "err");

  wallet_->edit([](auto& s) { s.sendError.reset(); });
  home->refresh();
  settle();
}

void Driver::secrets() {
  auto* home = model<HomeView>();
  home->setTab(Tab::settings);
  home->setSheet(Sheet::seed);
  snap(QStringLiteral("recovery-phrase-gated"));
  click("showButton");
  if (!item("grid") || !item("grid")->isVisible()) fault(QStringLiteral("secrets"), QStringLiteral("Show leaves the words hidden"));
  snap(QStringLiteral("recovery-phrase-shown"));
  home->setSheet(std::nullopt);
  settle();
  home->setSheet(Sheet::viewKey);
  snap(QStringLiteral("view-key-shown"));
  home->setSheet(std::nullopt);
  settle();
}

bool Driver::run() {
  QDir().mkpath(outDir_);
  // A fresh app folder and settings for each size: the app starts at onboarding.
  qputenv("QUILLMERE_APP_DATA_DIR", QDir(scratch_).filePath(QStringLiteral("appdata")).toUtf8());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(scratch_).filePath(QStringLiteral("settings")));
  QSettings().setValue(QString::fromLatin1(AppSettings::nodeKey), QString::fromLatin1(deadNode));

  QQmlApplicationEngine engine;
  engine_ = &engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.load(QUrl(QStringLiteral("qrc:/QUILM/Main.qml")));
  if (engine.rootObjects().isEmpty()) {
    fault(QStringLiteral("start"), QStringLiteral("Main.qml did not load"));
    return false;
  }
  window_ = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  window_->resize(size_);
  QQmlExpression sizes(qmlContext(window_), window_, QStringLiteral("Theme.textSizes"));
  QList<int> textSizes;
  for (const QVariant& v : sizes.evaluate().toList()) textSizes << v.toInt();
  QQmlExpression caption(qmlContext(window_), window_, QStringLiteral("Theme.caption"));
  check_ = std::make_unique<ScreenCheck>(*window_, textSizes, caption.evaluate().toInt());
  settle();

  onboarding();
  backup();
  if (model<ContentView>()->screen() == ContentView::Screen::Backup) home();

  // Let go of the wallet before the engine goes.
  wallet_.reset();
  delete window_.data();
  settle();
  return faults_.isEmpty();
}

// The check itself, on a scene with one of each fault planted: a check that stopped seeing one
// would pass every screen.
QStringList checkTheCheck(QQmlEngine& engine) {
  static const char* const planted = R"(
import QtQuick
import QtQuick.Controls
import QUILM
Item {
    Card {
        x: 10; y: 10; width: 100; height: 60
        Label { text: "184,467,440,737.09551615 QUILM"; font.pixelSize: Theme.body }
    }
    Button {
        objectName: "lookalike"; x: 10; y: 100; width: 100; height: 50; enabled: false
        background: Rectangle { color: "purple" }
        contentItem: Text { text: "Send"; color: "white"; font.pixelSize: Theme.body }
    }
    PlainButton { objectName: "small"; x: 150; y: 100; height: 30; text: "Go" }
    Label { x: 200; y: 10; text: "odd"; font.pixelSize: 14 }
    Label { x: 250; y: 160; text: "past the edge"; font.pixelSize: Theme.body }
    Label { x: 10; y: 170; width: 40; text: "cut digits 123456"; font.pixelSize: Theme.body; clip: true }
    Label { x: 150; y: 10; width: 60; text: "#1200000 · salary"; font.pixelSize: Theme.body; elide: Text.ElideRight }
    Label { x: 150; y: 40; width: 120; text: "#1200000 · salary"; font.pixelSize: Theme.body; elide: Text.ElideRight }
    Label { objectName: "amount"; x: 150; y: 70; text: "+1 QUILM"; font.pixelSize: 5 }
    HistoryRow {
        x: 10; y: 220; width: 300
        entry: ({ glyph: "↓", direction: "Received", detail: "#1200000 · salary",
                  amount: "+1,234,567.12345678 QUILM", incoming: true })
        Label { objectName: "smallPrint"; y: 60; text: "#1200000"; font.pixelSize: Theme.caption2 }
        Label {
            objectName: "fitted"; x: 100; y: 60; width: 40; text: "+1,234 QUILM"
            font.pixelSize: Theme.subheadline; fontSizeMode: Text.HorizontalFit; minimumPixelSize: 7
        }
    }
})";
  QQuickWindow window;
  window.resize(320, 320);
  QQmlComponent component(&engine);
  component.setData(planted, QUrl(QStringLiteral("qrc:/QUILM/planted.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* item = qobject_cast<QQuickItem*>(root.get());
  if (!item) return {QStringLiteral("the planted scene does not load: ") + component.errorString()};
  item->setParentItem(window.contentItem());
  window.show();
  QCoreApplication::processEvents();

  const QList<int> sizes{10, 11, 12, 13, 15, 17, 20, 22, 34};
  ScreenCheck check(window, sizes, 12);
  const QString found = (check.layoutFaults() + check.disabledFaults(nullptr)).join(QLatin1Char('\n'));
  const char* const expected[] = {
      "reaches outside its card", "\"lookalike\"", "\"small\" [Go] has a touch target",
      "[odd] uses a text size outside the table", "[past the edge]", "[cut digits 123456] is",
      "[#1200000 · salary] is cut inside a number",
      "\"amount\" [+1 QUILM] uses a text size outside the table",
      "\"smallPrint\" [#1200000] in a list row is drawn at 11.0 px",
      "\"fitted\" [+1,234 QUILM] in a list row is drawn at",
  };
  QStringList missed;
  for (const char* e : expected) {
    if (!found.contains(QString::fromUtf8(e)))
      missed << QStringLiteral("the check misses a planted fault: %1").arg(QString::fromUtf8(e));
  }
  // A memo cut after the whole height is how the rule wants it.
  if (found.count(QStringLiteral("is cut inside a number")) != 1) {
    missed << QStringLiteral("the check faults a number shown whole: %1").arg(found);
  }
  // The row's own texts, its long amount among them, are drawn in their styles.
  if (found.count(QStringLiteral("in a list row is drawn at")) != 2) {
    missed << QStringLiteral("the check faults a list row's own texts: %1").arg(found);
  }
  return missed;
}

}  // namespace
}  // namespace quillmere::app::screens

int main(int argc, char* argv[]) {
  using namespace quillmere::app::screens;
  // Offscreen whatever the desktop: the pictures must not depend on it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir scratch;
  // The device key of the wallets made here stays in the scratch folder too.
  qputenv("QUILLMERE_KEYSTORE_DIR", scratch.filePath(QStringLiteral("keystore")).toUtf8());
  // And so does what Qt and fontconfig file under the user's folders (the QML disk cache above
  // all), however the program is started.
  for (const auto& [variable, folder] : {std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                         std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_STATE_HOME", "state"}})
    qputenv(variable, scratch.filePath(QString::fromLatin1(folder)).toUtf8());
  QGuiApplication::setOrganizationName(QStringLiteral("quillmere"));
  QGuiApplication::setApplicationName(QStringLiteral("QUILM"));
  QSettings::setDefaultFormat(QSettings::IniFormat);
  // The same pixels on every machine: the software renderer.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication app(argc, argv);
  quillmere::app::applyAppearance();

  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder for the PNG files>\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  bool passed = true;
  {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    for (const QString& f : checkTheCheck(engine)) {
      std::printf("FAULT %s\n", qPrintable(f));
      passed = false;
    }
  }
  int pictures = 0;
  for (const QSize size : {QSize(320, 568), QSize(390, 844)}) {
    const QString label = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    Driver driver(QDir(out).filePath(label), size, scratch.filePath(label));
    passed = driver.run() && passed;
    pictures += static_cast<int>(driver.written().size());
    for (const QString& c : driver.disabledChecks()) std::printf("disabled: %s\n", qPrintable(c));
    for (const QString& f : driver.faults()) std::printf("FAULT %s\n", qPrintable(f));
  }
  std::printf("%d screenshots in %s: %s\n", pictures, qPrintable(out), passed ? "all pass" : "faults found");
  return passed ? 0 : 1;
}
