#include "pdf/pdf_outline_service.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace quirewell {
namespace {

using testing::PdfBuilder;

// A PDF whose bookmarks use every kind of target, style and state, written in PDF syntax with
// {pN} standing for a reference to page N.
class KeptEntries : public ::testing::Test {
protected:
    struct Entry {
        std::string title;
        std::string keys; // more keys of the entry, in PDF syntax
        std::vector<Entry> children;
    };

    QByteArray build(const std::vector<Entry>& entries) {
        PdfBuilder builder;
        builder.addPages(5);
        QPDF& pdf = builder.qpdf();
        const auto pages = pdf.getAllPages();
        const auto parse = [&](std::string text) {
            for (std::size_t i = 0; i < pages.size(); ++i) {
                const std::string mark = "{p" + std::to_string(i + 1) + "}";
                for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                    text.replace(at, mark.size(), pages[i].getObjGen().unparse(' ') + " R");
                }
            }
            return QPDFObjectHandle::parse(&pdf, text);
        };
        // A script long enough to be kept in a stream, as real files do.
        QPDFObjectHandle script = QPDFObjectHandle::newStream(&pdf, "app.alert('long script');");
        pdf.getRoot().replaceKey(
            "/Dests", parse("<< /chap1 [{p3} /XYZ 10 20 null] /script << /D [{p1} /Fit] >> >>"));
        pdf.getRoot().replaceKey("/Names",
                                 parse("<< /Dests << /Names [(sec.2) [{p5} /FitV 30]] >> >>"));
        QPDFObjectHandle root = pdf.makeIndirectObject(parse("<< /Type /Outlines >>"));
        std::function<int(QPDFObjectHandle, const std::vector<Entry>&)> add =
            [&](QPDFObjectHandle parent, const std::vector<Entry>& list) {
                QPDFObjectHandle previous;
                int count = 0;
                for (const Entry& e : list) {
                    QPDFObjectHandle entry = pdf.makeIndirectObject(parse("<< " + e.keys + " >>"));
                    if (e.title == "JSStream") {
                        entry.getKey("/A").replaceKey("/JS", script);
                    }
                    entry.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(e.title));
                    entry.replaceKey("/Parent", parent);
                    if (previous.isInitialized()) {
                        previous.replaceKey("/Next", entry);
                        entry.replaceKey("/Prev", previous);
                    } else {
                        parent.replaceKey("/First", entry);
                    }
                    parent.replaceKey("/Last", entry);
                    const int below = add(entry, e.children);
                    if (!entry.hasKey("/Count") && below > 0) {
                        entry.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
                    }
                    count += 1 + (entry.getKey("/Count").isInteger() &&
                                          entry.getKey("/Count").getIntValue() > 0
                                      ? below
                                      : 0);
                    previous = entry;
                }
                return count;
            };
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(add(root, entries)));
        pdf.getRoot().replaceKey("/Outlines", root);
        return builder.build();
    }

    // Every entry as a reader sees it: title, destination, action, colour, flags and count,
    // with page references as pN, and a script's text the same whether a string or a stream.
    static std::string dump(const QByteArray& bytes) {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("dumped", bytes.constData(), std::size_t(bytes.size()));
        std::map<QPDFObjGen, int> pages;
        for (auto& page : pdf.getAllPages()) {
            pages.emplace(page.getObjGen(), int(pages.size()) + 1);
        }
        std::function<std::string(QPDFObjectHandle)> text = [&](QPDFObjectHandle o) {
            if (o.isIndirect() && pages.count(o.getObjGen()) > 0) {
                return "p" + std::to_string(pages[o.getObjGen()]);
            }
            if (o.isStream()) {
                const auto data = o.getStreamData(qpdf_dl_generalized);
                return "(" +
                       std::string(reinterpret_cast<const char*>(data->getBuffer()),
                                   data->getSize()) +
                       ")";
            }
            if (o.isString()) {
                return "(" + o.getStringValue() + ")";
            }
            if (o.isArray()) {
                std::string out = "[";
                for (auto& item : o.getArrayAsVector()) {
                    out += (out.size() > 1 ? " " : "") + text(item);
                }
                return out + "]";
            }
            if (o.isDictionary()) {
                std::string out = "<<";
                for (const auto& key : o.getKeys()) {
                    out += " " + key + " " + text(o.getKey(key));
                }
                return out + " >>";
            }
            return o.unparse();
        };
        std::string out =
            "root /Count " + text(pdf.getRoot().getKey("/Outlines").getKey("/Count")) + "\n";
        std::function<void(QPDFObjectHandle, int)> walk = [&](QPDFObjectHandle node, int level) {
            for (QPDFObjectHandle e = node.getKey("/First"); e.isDictionary();
                 e = e.getKey("/Next")) {
                out += std::string(std::size_t(level) * 2, ' ') + e.getKey("/Title").getUTF8Value();
                for (const char* key : {"/Dest", "/A", "/C", "/F", "/Count"}) {
                    if (e.hasKey(key)) {
                        out += std::string(" ") + key + " " + text(e.getKey(key));
                    }
                }
                out += "\n";
                walk(e, level + 1);
            }
        };
        walk(pdf.getRoot().getKey("/Outlines"), 0);
        return out;
    }

    const std::vector<Entry> every = {
        {"XYZ", "/Dest [{p1} /XYZ 72 540.85 1.5]", {}},
        {"Fit", "/Dest [{p2} /Fit]", {}},
        {"FitH", "/Dest [{p2} /FitH 300]", {}},
        {"FitR", "/Dest [{p3} /FitR 10 20 300 400]", {}},
        {"NamedByName", "/Dest /chap1", {}},
        {"NamedByString", "/Dest (sec.2)", {}},
        {"GoTo", "/A << /S /GoTo /D [{p4} /FitB] >>", {}},
        {"GoToNamed", "/A << /S /GoTo /D (sec.2) >>", {}},
        {"URI", "/A << /S /URI /URI (https://example.org/a) >>", {}},
        {"JS", "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>", {}},
        {"JSStream", "/A << /S /JavaScript >>", {}},
        {"GoToR", "/A << /S /GoToR /F (other.pdf) /D [2 /Fit] >>", {}},
        {"NamedAction", "/A << /S /Named /N /NextPage >>", {}},
        {"NoTarget", "", {}},
        {"Styled", "/Dest [{p2} /Fit] /C [1 0 0.5] /F 3", {}},
        {"Closed",
         "/Dest [{p3} /Fit] /Count -2",
         {{"Inner", "/Dest [{p4} /Fit]", {}}, {"Inner2", "/Dest [{p5} /Fit]", {}}}},
    };
};

TEST_F(KeptEntries, AnUneditedSaveWritesEveryEntryAsItWas) {
    const QByteArray original = build(every);
    const LoadedPdf loaded = PdfOutlineService::load(original);
    const QByteArray saved = PdfOutlineService::writeOutlinesSync(original, loaded.outline, true);
    EXPECT_EQ(dump(saved), dump(original));
    // And again through the JSON form that drafts and the command line use.
    const QByteArray viaJson = PdfOutlineService::writeOutlinesSync(
        original, OutlineItem::listFromJson(OutlineItem::listToJson(loaded.outline)), true);
    EXPECT_EQ(dump(viaJson), dump(original));
}

// A new page replaces the destination or action and opens the item; its other keys stay.
TEST_F(KeptEntries, ARepagedItemGetsANewDestinationAndTheOthersKeepTheirs) {
    const QByteArray original = build(every);
    const LoadedPdf loaded = PdfOutlineService::load(original);
    const OutlineItemPtr fit = testing::findItem(loaded.outline, "Fit");
    fit->page = 4;
    const OutlineItemPtr styled = testing::findItem(loaded.outline, "Styled");
    styled->page = 1;
    const std::string saved =
        dump(PdfOutlineService::writeOutlinesSync(original, loaded.outline, true));
    std::string expected = dump(original);
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("Fit /Dest [p2 /Fit]\n", "Fit /Dest [p4 /XYZ 0 792 0]\n");
    replace("Styled /Dest [p2 /Fit] /C [1 0 0.5] /F 3\n",
            "Styled /Dest [p1 /XYZ 0 792 0] /C [1 0 0.5] /F 3\n");
    EXPECT_EQ(saved, expected);
}

TEST_F(KeptEntries, AClosedItemStaysClosedWithANewChildAndTheCountsFollow) {
    const QByteArray original = build({
        {"Open", "/Dest [{p1} /Fit]", {{"Child", "/Dest [{p2} /Fit]", {}}}},
        {"Closed",
         "/Dest [{p3} /Fit] /Count -2",
         {{"Inner", "/Dest [{p4} /Fit]", {{"Deep", "/Dest [{p4} /Fit]", {}}}}}},
    });
    ASSERT_EQ(dump(original), "root /Count 3\n"
                              "Open /Dest [p1 /Fit] /Count 1\n"
                              "  Child /Dest [p2 /Fit]\n"
                              "Closed /Dest [p3 /Fit] /Count -2\n"
                              "  Inner /Dest [p4 /Fit] /Count 1\n"
                              "    Deep /Dest [p4 /Fit]\n");
    const LoadedPdf loaded = PdfOutlineService::load(original);
    const OutlineItemPtr closed = testing::findItem(loaded.outline, "Closed");
    closed->children.push_back(OutlineItem::create("New", 5));
    EXPECT_EQ(dump(PdfOutlineService::writeOutlinesSync(original, loaded.outline, true)),
              "root /Count 3\n"
              "Open /Dest [p1 /Fit] /Count 1\n"
              "  Child /Dest [p2 /Fit]\n"
              "Closed /Dest [p3 /Fit] /Count -3\n"
              "  Inner /Dest [p4 /Fit] /Count 1\n"
              "    Deep /Dest [p4 /Fit]\n"
              "  New /Dest [p5 /XYZ 0 792 0]\n");
}

} // namespace
} // namespace quirewell
