/*
 * Looks a report template up by its name and, when one exists, returns what FeatureNotYetAvailable
 * gives for the window's caption; the mode argument is not read.
 */
#include "client/document/templateprinting.h"

#include "client/data/dahelpers.h"
#include "client/document/ktorder.h"
#include "client/foundation/laterfeatures.h"
#include "client/foundation/textutils.h"

namespace kt::document {

namespace {

bool templateExists(const QString &templateName)
{
    // The count comes back as text; anything that does not parse reads as 0, and so as no
    // template.
    return data::GetString(QStringLiteral("select count(*) from ss_fr3 where fr3_name='") + foundation::QuoteSql(templateName) + QLatin1Char('\''))
               .trimmed()
               .toInt()
           > 0;
}

} // namespace

int printByTemplateName(TKTOrder &window, const QString &templateName, const QString &)
{
    if (!templateExists(templateName))
        return -1;
    // The report engine comes with a later version.
    return foundation::FeatureNotYetAvailable(QStringLiteral("按模板打印"), window.windowCaption());
}

} // namespace kt::document
