/*
 * Builds one account settings tab for a platform and keeps it in step with that platform's service
 * and its AccountConnection. The constructor lays out the sections once and keeps pointers to
 * every widget whose text or visibility depends on state; the Instagram-only and Facebook-only
 * pointers stay null on the other tabs. refresh is the one place those widgets are updated. It is
 * connected to each signal that can change what they show and is called once at the end of
 * construction. Show and hide events that the program itself causes are passed to the connection
 * as appeared and disappeared.
 */
#include "ui/settings/account_tab.h"

#include "backends/linkedin/linkedin_rest.h"
#include "backends/linkedin/linkedin_tokens.h"
#include "backends/meta/meta_sign_in.h"
#include "core/graphemes.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "platform/required.h"
#include "ui/controls/destructive_button.h"
#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/settings/busy_spinner.h"
#include "ui/settings/settings_form.h"
#include "window/account_connection.h"
#include "window/scheduler.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vellomar {
namespace {

// Every platform other than the three listed here gets the Google sign-in hint.
QString hintFor(Platform platform) {
    switch (platform) {
    case Platform::facebook:
        return QStringLiteral("Connects via Instagram if available, otherwise opens Meta in your browser.");
    case Platform::instagram:
        return QStringLiteral(
            "Opens Meta in your browser. Log in with the Facebook account linked to your "
            "Instagram Business or Creator account.");
    case Platform::linkedin:
        return QStringLiteral("Opens a browser for LinkedIn sign-in.");
    default:
        return QStringLiteral("Opens a browser for Google sign-in.");
    }
}

// The filled circle of the token status row.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    // update() schedules a repaint so the new colour appears without waiting for another event.
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        // The widget is a fixed 8×8 square, so an ellipse filling rect() is a circle.
        painter.drawEllipse(rect());
    }

private:
    QColor colour_;
};

// Puts widgets into a row without margins, each centred vertically. With stretch on, a trailing
// stretch packs them to the left instead of spreading them over the width.
QWidget* hbox(QWidget* parent, std::initializer_list<QWidget*> items, bool stretch = true) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : items) {
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    if (stretch) {
        layout->addStretch(1);
    }
    return row;
}

// Any message kind other than success or error uses the secondary text colour.
QColor colourOf(AccountConnection::MessageKind kind) {
    switch (kind) {
    case AccountConnection::MessageKind::success:
        return palette::settingsGreen();
    case AccountConnection::MessageKind::error:
        return palette::settingsRed();
    default:
        return settings_look::secondary();
    }
}

}  // namespace

QString maskedBusinessAccountId(const std::optional<QString>& stored) {
    // The id is split into graphemes rather than QChars, so a character made of several code units
    // is masked as one.
    const QStringList characters = stored ? graphemes(*stored) : QStringList();
    if (characters.size() <= 4) {
        return QStringLiteral("\u2014");
    }
    // Example: a ten-character id "ABCDEFGHIJ" gives six bullets followed by "GHIJ". An id of four
    // or fewer characters, or no id at all, gives the em dash above, so whenever an id is shown at
    // least one bullet precedes the visible tail.
    return QString(characters.size() - 4, QChar(0x2022)) + characters.mid(characters.size() - 4).join(QString());
}

// The AccountConnection is built in the initializer list, before the body, because buttons below
// connect straight to its slots. It receives this platform's service, the shared services, the
// scheduler (which required insists on) and the openUrl callback.
AccountTab::AccountTab(Platform platform, const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      platform_(platform),
      environment_(environment),
      connection_(new AccountConnection(
          *environment.services.forPlatform(platform),
          {environment.services, required(environment.scheduler, "an account tab needs a scheduler"),
           environment.openUrl},
          this)) {
    // The object name is the platform's raw value followed by "_tab".
    setObjectName(rawValue(platform) + QStringLiteral("_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    layout->addStretch(1);

    // Token Status
    SettingsSection* statusSection = form->addSection(QStringLiteral("Token Status"), QStringLiteral("status_section"));
    // statusDot_ is stored as a plain QWidget pointer, so refresh casts it back to StatusDot to
    // set the colour.
    statusDot_ = new StatusDot(this);
    statusDot_->setObjectName(QStringLiteral("token_status_dot"));
    status_ = plainLabel(QString(), settings_look::captionFont(), settings_look::secondary());
    status_->setObjectName(QStringLiteral("token_status"));
    status_->setWordWrap(true);
    QWidget* statusRow = hbox(nullptr, {statusDot_, status_});
    // hbox always gives its row a QHBoxLayout, which is why this cast holds.
    static_cast<QHBoxLayout*>(statusRow->layout())->setSpacing(8);
    statusSection->addRow(statusRow);

    // Connect
    SettingsSection* connectSection = form->addSection(QStringLiteral("Connect"), QStringLiteral("connect_section"));
    connectButton_ = settings_look::borderedButton(QString(), QStringLiteral("connect_button"));
    connectSpinner_ = new BusySpinner;
    connectSpinner_->setObjectName(QStringLiteral("connect_spinner"));
    connectSection->addRow(hbox(nullptr, {connectButton_, connectSpinner_}));
    message_ = plainLabel(QString(), settings_look::captionFont(), settings_look::secondary());
    message_->setObjectName(QStringLiteral("connect_message"));
    message_->setWordWrap(true);
    connectSection->addRow(message_);
    QLabel* hint = plainLabel(hintFor(platform), settings_look::caption2Font(), settings_look::secondary());
    hint->setObjectName(QStringLiteral("connect_hint"));
    hint->setWordWrap(true);
    connectSection->addRow(hint);
    // The connect button calls connectAccount directly. The resulting busy state and message come
    // back through the changed signal into refresh.
    connect(connectButton_, &QPushButton::clicked, connection_, &AccountConnection::connectAccount);

    // Business Account (Instagram only)
    if (platform == Platform::instagram) {
        businessSection_ = form->addSection(QStringLiteral("Business Account"), QStringLiteral("business_section"));
        businessId_ = plainLabel(QString(), QFont(), settings_look::secondary());
        // The business id uses the system fixed-width font at the caption pixel size, so the
        // bullets and the visible tail line up evenly.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(settings_look::captionFont().pixelSize());
        businessId_->setFont(mono);
        businessId_->setObjectName(QStringLiteral("business_id"));
        // The row is kept so refresh can hide it while the account is not configured.
        businessIdRow_ = businessSection_->addLabelledRow(QStringLiteral("Business Account ID"), businessId_);
        findBusinessButton_ = settings_look::borderedButton(QStringLiteral("Find Business Account"),
                                                            QStringLiteral("find_business_button"));
        findBusinessSpinner_ = new BusySpinner;
        findBusinessSpinner_->setObjectName(QStringLiteral("find_business_spinner"));
        // The find button, its spinner and its hint share one container, so refresh shows or hides
        // them as a unit.
        findBusinessRow_ = new QWidget;
        auto* findLayout = new QVBoxLayout(findBusinessRow_);
        findLayout->setContentsMargins(0, 0, 0, 0);
        findLayout->addWidget(hbox(findBusinessRow_, {findBusinessButton_, findBusinessSpinner_}));
        QLabel* findHint =
            plainLabel(QStringLiteral("Click if the OAuth flow completed but the status still shows red."),
                       settings_look::caption2Font(), settings_look::tertiary(), findBusinessRow_);
        findHint->setWordWrap(true);
        findLayout->addWidget(findHint);
        businessSection_->addRow(findBusinessRow_);
        connect(findBusinessButton_, &QPushButton::clicked, connection_, &AccountConnection::findBusinessAccount);
    }

    // Info
    infoSection_ = form->addSection(QStringLiteral("Info"), QStringLiteral("info_section"));
    // buildInfo adds its rows to infoSection_, so it has to run after that section exists.
    buildInfo();

    // Danger Zone
    dangerSection_ = form->addSection(QStringLiteral("Danger Zone"), QStringLiteral("danger_section"));
    QPushButton* disconnectButton = settings_look::borderedButton(QStringLiteral("Disconnect ") + displayName(platform),
                                                                  QStringLiteral("disconnect_button"));
    markDestructive(*disconnectButton);
    dangerSection_->addRow(hbox(nullptr, {disconnectButton}));
    connect(disconnectButton, &QPushButton::clicked, connection_, &AccountConnection::disconnectAccount);

    PlatformService& service = connection_->service();
    // Every source of state that refresh reads is wired here: configured and keyring reachability
    // on the service, busy, message and search state on the connection, and the platform-specific
    // token info or page name.
    connect(&service, &PlatformService::configuredChanged, this, &AccountTab::refresh);
    connect(&service, &PlatformService::keyringReachableChanged, this, &AccountTab::refresh);
    connect(connection_, &AccountConnection::changed, this, &AccountTab::refresh);
    if (platform == Platform::instagram) {
        connect(environment.services.instagram, &InstagramService::tokenInfoChanged, this, &AccountTab::refresh);
    }
    if (platform == Platform::facebook) {
        connect(environment.services.facebook, &FacebookService::connectedPageNameChanged, this, &AccountTab::refresh);
    }
    // This first refresh fills in the texts left empty above: the status, the connect button label
    // and the message.
    refresh();
}

// Fills the Info section with platform-specific rows and then a Token storage row shared by every
// tab. Rows added to connectedInfoRows_ are shown only while configured. The default case's scopes
// row and the token storage row are always shown, apart from Facebook, where refresh hides the
// whole section.
void AccountTab::buildInfo() {
    const bool facebook = platform_ == Platform::facebook;
    // The Facebook tab writes its values at the default size, the others at caption size.
    const QFont valueFont = facebook ? settings_look::bodyFont() : settings_look::captionFont();
    const auto value = [&](const QString& text, const QString& name) {
        QLabel* label = plainLabel(text, valueFont, settings_look::secondary());
        label->setObjectName(name);
        return label;
    };
    switch (platform_) {
    case Platform::facebook:
        connectedPage_ = value(QString(), QStringLiteral("connected_page"));
        infoSection_->addLabelledRow(QStringLiteral("Connected Page"), connectedPage_);
        break;
    case Platform::instagram:
        // The stored comma-separated scope list is shown with a space after each comma, so "a,b"
        // becomes "a, b".
        connectedInfoRows_.append(infoSection_->addLabelledRow(
            QStringLiteral("Scopes"),
            value(QString::fromLatin1(instagramOAuthScopes).replace(u',', QStringLiteral(", ")),
                  QStringLiteral("scopes"))));
        break;
    case Platform::linkedin:
        connectedInfoRows_.append(infoSection_->addLabelledRow(
            QStringLiteral("API version"),
            value(QString::fromLatin1(LinkedInRest::apiVersion), QStringLiteral("api_version"))));
        connectedInfoRows_.append(infoSection_->addLabelledRow(
            QStringLiteral("Scopes"), value(LinkedInTokens::oauthScopes, QStringLiteral("scopes"))));
        break;
    default:
        infoSection_->addLabelledRow(QStringLiteral("Scopes"),
                                     value(QStringLiteral("youtube.upload, youtube"), QStringLiteral("scopes")));
        break;
    }
    infoSection_->addLabelledRow(QStringLiteral("Token storage"), value(tokenStorage, QStringLiteral("token_storage")));
}

// Picks the status line in priority order: first an unchecked token (orange), then an expired
// token (red), then an unreadable keyring while not configured (red), otherwise "Token valid"
// (green) or "Not connected" (secondary). It then syncs the connect controls, the message, the
// Instagram business rows and the visibility of sections that only matter once connected.
void AccountTab::refresh() {
    const bool configured = connection_->service().configured();
    const bool busy = connection_->busy();

    // Only Instagram provides token info. On the other tabs token stays empty, both flags below
    // are false, and the status is decided by configured and keyring reachability alone.
    std::optional<TokenInfo> token;
    if (platform_ == Platform::instagram) {
        token = environment_.services.instagram->tokenInfo();
    }
    const bool expired = token && token->status == TokenStatus::expired;
    const bool unchecked = token && token->status == TokenStatus::warning;
    if (configured && unchecked) {
        // The check said nothing about the token (no connection): it is still in use.
        status_->setText(token->message);
        setTextColour(status_, palette::settingsOrange());
        static_cast<StatusDot*>(statusDot_)->setColour(palette::settingsOrange());
    } else if (configured && expired) {
        // Stored credentials the platform no longer accepts are no valid token.
        status_->setText(QStringLiteral("Token expired \u2014 reconnect ") + displayName(platform_));
        setTextColour(status_, palette::settingsRed());
        static_cast<StatusDot*>(statusDot_)->setColour(palette::settingsRed());
    } else if (!configured && !connection_->service().keyringReachable()) {
        // Nothing could be read, so "Not connected" would be a guess.
        status_->setText(keyringUnreachable);
        setTextColour(status_, palette::settingsRed());
        static_cast<StatusDot*>(statusDot_)->setColour(palette::settingsRed());
    } else {
        status_->setText(configured ? QStringLiteral("Token valid") : QStringLiteral("Not connected"));
        const QColor colour = configured ? palette::settingsGreen() : settings_look::secondary();
        setTextColour(status_, colour);
        static_cast<StatusDot*>(statusDot_)->setColour(colour);
    }

    connectButton_->setText((configured ? QStringLiteral("Reconnect ") : QStringLiteral("Connect ")) +
                            displayName(platform_));
    connectButton_->setEnabled(!busy);
    connectSpinner_->setVisible(busy);
    message_->setText(connection_->message());
    // The message row is hidden while empty, so no blank line shows under the button.
    message_->setVisible(!connection_->message().isEmpty());
    setTextColour(message_, colourOf(connection_->messageKind()));

    // businessSection_ is non-null only on the Instagram tab.
    if (businessSection_) {
        const TokenStatus token = environment_.services.instagram->tokenInfo().status;
        // The business section shows only for the ok, warning and expired token statuses; any
        // other status hides it entirely.
        businessSection_->setVisible(token == TokenStatus::ok || token == TokenStatus::warning ||
                                     token == TokenStatus::expired);
        businessIdRow_->setVisible(configured);
        // A keyring read, so only for the row that shows it.
        if (configured) {
            businessId_->setText(maskedBusinessAccountId(environment_.services.instagram->storedBusinessAccountId()));
        }
        // The ID row and the find row are complementary: the ID shows once configured, and the
        // find option shows until then.
        findBusinessRow_->setVisible(!configured);
        // While a search runs, its button is disabled and its spinner shown, which keeps it from
        // being clicked twice.
        findBusinessButton_->setEnabled(!connection_->searching());
        findBusinessSpinner_->setVisible(connection_->searching());
    }

    if (platform_ == Platform::facebook) {
        infoSection_->setVisible(configured);
        // With no connected page name, an em dash is shown instead.
        connectedPage_->setText(environment_.services.facebook->connectedPageName().value_or(QStringLiteral("\u2014")));
    }
    for (QWidget* row : connectedInfoRows_) {
        row->setVisible(configured);
    }
    dangerSection_->setVisible(configured);
    // The visibility changes above alter the tab's size hint, so the layout is told to recompute
    // it.
    updateGeometry();
}

void AccountTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system, for example when minimising.
    // Only the ones the program causes are passed to the connection, so each appeared is paired
    // with a disappeared.
    if (!event->spontaneous()) {
        connection_->appeared();
    }
}

void AccountTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        connection_->disappeared();
    }
}

}  // namespace vellomar
