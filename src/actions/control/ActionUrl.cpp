/*
 * Checks an action URL in one pass from left to right, refusing it at the first character that
 * breaks a rule, without splitting it into its parts.
 */
#include "actions/control/ActionUrl.h"

namespace kestrune {

namespace {
bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUrlChar(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'-': case u'.': case u'_': case u'~': case u':': case u'/': case u'?': case u'#':
    case u'[': case u']': case u'@': case u'!': case u'$': case u'&': case u'\'': case u'(':
    case u')': case u'*': case u'+': case u',': case u';': case u'=':
        return true;
    default:
        return false;
    }
}
} // namespace

bool isWellFormedActionUrl(QStringView url)
{
    bool fragment = false;
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char16_t c = url[i].unicode();
        if (c == u'%') {
            // Both digits must lie inside the text: in "a%4" the "%" is at 1, and 1 + 2 reaches
            // the size 3, so it is refused before url[3] is read.
            if (i + 2 >= url.size() || !isHex(url[i + 1].unicode()) || !isHex(url[i + 2].unicode()))
                return false;
            i += 2;
            continue;
        }
        if (!isUrlChar(c))
            return false;
        if (c == u'#') {
            if (fragment)
                return false;
            fragment = true;
        }
    }
    // An empty text passes the loop untouched and counts as well formed.
    return true;
}

} // namespace kestrune
