// The context serials, apart from the GLEW code: Qt's context header may not follow glew.h.
#include "mgral/opengl3/glContextVertexArray.h"

#include <QObject>
#include <QOpenGLContext>
#include <QVariant>

namespace {

const char* const kSerialProperty = "talvixContextSerial";
unsigned long lastSerial = 0;
// The last context asked about: every draw asks, mostly of the same context.
QOpenGLContext* cachedContext = nullptr;
unsigned long cachedSerial = 0;

}  // namespace

std::map<unsigned long, std::vector<unsigned int>>& glPendingVertexArrays() {
    static std::map<unsigned long, std::vector<unsigned int>> pending;
    return pending;
}

unsigned long glCurrentContextSerial() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return 0;
    if (context == cachedContext) return cachedSerial;
    const QVariant known = context->property(kSerialProperty);
    unsigned long serial = 0;
    if (known.isValid()) {
        serial = known.toULongLong();
    } else {
        serial = ++lastSerial;
        context->setProperty(kSerialProperty, QVariant::fromValue<qulonglong>(serial));
        // The context's arrays go with it.
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context, serial] {
            glPendingVertexArrays().erase(serial);
            if (cachedContext == context) cachedContext = nullptr;
        });
    }
    cachedContext = context;
    cachedSerial = serial;
    return serial;
}
