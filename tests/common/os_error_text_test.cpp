/*
 * Checks that os_error_text puts a fixed reason before the system's own message in parentheses for
 * known error codes, and gives only the system message when no reason is known.
 */
#include "common/os_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace arkistomo {
namespace {

// The system's own words stay after the Finnish reason, so that nothing is
// lost for someone who helps the user.
TEST(OsErrorText, GivesAFinnishReasonBeforeTheSystemsOwnText) {
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {ENOENT, "Tiedostoa tai kansiota ei löydy"},
        {EACCES, "Ei käyttöoikeutta"},
        {EPERM, "Ei käyttöoikeutta"},
        {ENOSPC, "Levytila loppui"},
        {EROFS, "Levy on vain luku -tilassa"},
        {ENAMETOOLONG, "Nimi tai polku on liian pitkä"},
        {EEXIST, "Samanniminen tiedosto on jo olemassa"},
        {EIO, "Levyn luku- tai kirjoitusvirhe"},
        {ENODEV, "Laite ei ole valmis tai se on irrotettu"},
        {EHOSTUNREACH, "Verkkopolkua ei löydy"},
    };
    for (const auto& c : cases) {
        // Each code is tried under both the generic and the system category, so the reason must
        // depend on the number alone and not on which category produced it.
        for (const std::error_category* category : {&std::generic_category(), &std::system_category()}) {
            const std::error_code error(c.code, *category);
            const QString system = QString::fromLocal8Bit(error.message().c_str());
            EXPECT_EQ(os_error_text(error), QString::fromUtf8(c.reason) + " (" + system + ")")
                << c.code << " " << category->name();
        }
    }
}

TEST(OsErrorText, LeavesOtherCausesInTheSystemsOwnWords) {
    // EINVAL has no row in the table, so finnish_os_reason is empty and os_error_text is the bare
    // system message with no parentheses.
    const std::error_code invalid(EINVAL, std::generic_category());
    EXPECT_EQ(finnish_os_reason(invalid), QString());
    EXPECT_EQ(os_error_text(invalid), QString::fromLocal8Bit(invalid.message().c_str()));
    EXPECT_EQ(finnish_os_reason(std::error_code()), QString());
}

}  // namespace
}  // namespace arkistomo
