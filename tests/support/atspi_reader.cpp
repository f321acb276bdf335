// Reads a program's window from outside, over the accessibility bus, as a screen reader
// does: finds the application by name among those the registry knows and prints its tree,
// one object a line, indented two blanks a level:
//   <role name> TAB <name> TAB <states, comma-separated> [TAB <rows>x<columns> for a table]
// The states printed are checked, editable, focusable, selected, showing.
//   atspi_reader <application name>
// Exits 1 when the bus or the application cannot be reached.
//   atspi_reader --showing
// listens instead, as a screen reader waiting for notices does: prints "listening" once it
// has asked the registry for the events, then one line for each object of any application
// that becomes showing, until it is ended:
//   <role name> TAB <name>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QTextStream>
#include <utility>
#include <vector>

namespace {

// Interface used for the queries every object answers: children, states, role name, name and
// interface list.
const char kAccessible[] = "org.a11y.atspi.Accessible";

// Address of one object on the bus. Both halves are needed, since a path is only unique within the
// service that owns it.
struct Node {
  QString service;
  QString path;
};

// Blocks for at most five seconds, so a hung application delays the walk but cannot stall it for
// good. A failure comes back as an error message, not an exception, so callers look at the reply's
// type or arguments.
QDBusMessage Call(const QDBusConnection& bus, const Node& node, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
  call.setArguments(arguments);
  return bus.call(call, QDBus::Block, 5000);
}

// Get wraps its result in a D-Bus variant, which is unwrapped here. Failure gives an invalid
// QVariant, which callers turn into an empty string or 0.
QVariant Property(const QDBusConnection& bus, const Node& node, const QString& interface,
                  const QString& name) {
  const QDBusMessage reply = Call(bus, node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {interface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().front().value<QDBusVariant>().variant();
}

// A failed call gives the same empty vector as an object without children, so the walk carries on
// with the next sibling.
std::vector<Node> Children(const QDBusConnection& bus, const Node& node) {
  std::vector<Node> children;
  const QDBusMessage reply = Call(bus, node, kAccessible, QStringLiteral("GetChildren"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
  // The array of (service, path) structures arrives undecoded and is read in wire order. The const
  // matters: it selects QDBusArgument's reading overloads of beginStructure and its kin rather
  // than the writing ones.
  const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    Node child;
    QDBusObjectPath path;
    list.beginStructure();
    list >> child.service >> path;
    list.endStructure();
    child.path = path.path();
    children.push_back(child);
  }
  list.endArray();
  return children;
}

QString FirstString(const QDBusMessage& reply) {
  return reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString();
}

// The state set is an array of 32-bit words in which state n is bit n % 32 of word n / 32. A first
// word of 0x02000800 has bits 11 and 25 set and gives "focusable,showing"; the order is that of
// the table below, not of the reply.
QString States(const QDBusConnection& bus, const Node& node) {
  const QDBusMessage reply = Call(bus, node, kAccessible, QStringLiteral("GetState"));
  if (reply.arguments().isEmpty()) return {};
  const QDBusArgument words = reply.arguments().front().value<QDBusArgument>();
  std::vector<quint32> bits;
  words.beginArray();
  while (!words.atEnd()) {
    quint32 word = 0;
    words >> word;
    bits.push_back(word);
  }
  words.endArray();
  // The numbers of the states in the bus's state set.
  const std::pair<int, const char*> named[] = {
      {4, "checked"}, {7, "editable"}, {11, "focusable"}, {23, "selected"}, {25, "showing"}};
  QStringList shown;
  for (const auto& [bit, name] : named) {
    const std::size_t word = static_cast<std::size_t>(bit / 32);
    // A state beyond the words received counts as not set.
    if (word < bits.size() && (bits[word] >> (bit % 32) & 1u) != 0) shown << name;
  }
  return shown.join(',');
}

// Prints an object before its children, depth first. The depth limit ends the recursion even if
// the objects form a cycle; levels 0 to 40 are printed.
void Print(QTextStream& out, const QDBusConnection& bus, const Node& node, int depth) {
  if (depth > 40) return;
  const QString role = FirstString(Call(bus, node, kAccessible, QStringLiteral("GetRoleName")));
  QString name = Property(bus, node, kAccessible, QStringLiteral("Name")).toString();
  // A line break inside a name would split the object's line, so it is written as a backslash and
  // an n.
  name.replace('\n', QStringLiteral("\\n"));
  out << QString(depth * 2, ' ') << role << '\t' << name << '\t' << States(bus, node);
  // Without a usable reply the list is empty and the object is treated as no table.
  const QStringList interfaces = Call(bus, node, kAccessible, QStringLiteral("GetInterfaces"))
                                     .arguments()
                                     .value(0)
                                     .toStringList();
  if (interfaces.contains(QStringLiteral("org.a11y.atspi.Table"))) {
    const char table[] = "org.a11y.atspi.Table";
    out << '\t' << Property(bus, node, table, QStringLiteral("NRows")).toInt() << 'x'
        << Property(bus, node, table, QStringLiteral("NColumns")).toInt();
    out << '\n';
    return;  // the cells are the table's business
  }
  out << '\n';
  for (const Node& child : Children(bus, node)) Print(out, bus, child, depth + 1);
}

// Prints the objects that become showing, as the signals of their applications say.
class ShowingListener : public QObject {
  Q_OBJECT

 public:
  explicit ShowingListener(const QDBusConnection& bus) : bus_(bus) {}

 public slots:
  void StateChanged(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != QStringLiteral("showing") ||
        arguments[1].toInt() != 1) {
      return;
    }
    const Node source{signal.service(), signal.path()};
    const QString role =
        FirstString(Call(bus_, source, kAccessible, QStringLiteral("GetRoleName")));
    QString name = Property(bus_, source, kAccessible, QStringLiteral("Name")).toString();
    name.replace('\n', QStringLiteral("\\n"));
    QTextStream out(stdout);
    out << role << '\t' << name << Qt::endl;
  }

 private:
  QDBusConnection bus_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (argc != 2) {
    err << "usage: atspi_reader <application name>\n";
    return 2;
  }
  const bool listening = QString::fromUtf8(argv[1]) == QStringLiteral("--showing");
  const QString wanted = QString::fromUtf8(argv[1]);
  const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
  if (address.type() != QDBusMessage::ReplyMessage) {
    err << "no accessibility bus: " << address.errorMessage() << '\n';
    return 1;
  }
  QDBusConnection bus = QDBusConnection::connectToBus(FirstString(address), QStringLiteral("a11y"));
  if (!bus.isConnected()) {
    err << "cannot connect to the accessibility bus\n";
    return 1;
  }
  if (listening) {
    ShowingListener listener(bus);
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), &listener, SLOT(StateChanged(QDBusMessage)));
    const QDBusMessage registered = bus.call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"))
        << QStringLiteral("object:state-changed:showing"));
    if (registered.type() != QDBusMessage::ReplyMessage) {
      err << "cannot register for events: " << registered.errorMessage() << '\n';
      return 1;
    }
    out << "listening" << Qt::endl;
    return QCoreApplication::exec();
  }
  const Node desktop{QStringLiteral("org.a11y.atspi.Registry"),
                     QStringLiteral("/org/a11y/atspi/accessible/root")};
  for (const Node& app : Children(bus, desktop)) {
    if (Property(bus, app, kAccessible, QStringLiteral("Name")).toString() != wanted) continue;
    Print(out, bus, app, 0);
    return 0;
  }
  err << "no application named " << wanted << " on the bus\n";
  return 1;
}

#include "atspi_reader.moc"
