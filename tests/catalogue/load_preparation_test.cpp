/*
 * Tests prepare_load, which for each loader function checks the catalogued files in the top-level
 * folders, fills a PreparedLoad, and sets or clears that catalogue's ready flag. PreparationTest
 * sets the unit names and enters the setup page from the fixture's root. It then queues the
 * expected boxes and, for every box shown, checks its icon, a lone OK button and that its text
 * reached the log. Images come from the load image builder, and terrain, map and sectioned files
 * from the database builder. All are written with put so the listing reports a creation time.
 */
#include "catalogue/load_preparation.h"

#include <functional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/parameter_file.h"
#include "catalogue/unit_names.h"
#include "catalogue/upload_settings.h"
#include "catalogue_fixture.h"
#include "support/fixtures/bytes.h"
#include "support/fixtures/database_builder.h"
#include "support/fixtures/load_image_builder.h"

namespace {

const std::string pgm = "System Files";
// The version suffix shared by every program name, so each file name is a prefix followed by it.
const std::string version = "2.1.hhf";

// The message form with its "%s" filled in.
std::string fill(std::string form, const std::string& value) {
    return form.replace(form.find("%s"), 2, value);
}

// An expected message box; unless a row says otherwise it is an error with the "Error" caption.
struct Box {
    std::string text;
    std::string caption = "Error";
    BoxIcon icon = BoxIcon::error;
};

class PreparationTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The unit's serial and its own parameter file name, which the backup test expects
        // prepare_load to use.
        set_unit_names({"0000abcd", "Params_SN0000abcd.dat"});
    }
    // What the last preparation prepared.
    PreparedLoad prepared;
    std::string path(const std::string& folder_name, const std::string& name) const {
        return folder(folder_name) + path_separator + name;
    }
    // A load image of the given type, built from the default recipe after the optional change.
    std::string image(uint32_t type, const std::function<void(LoadImageRecipe&)>& change = {}) {
        LoadImageRecipe recipe{.type = type};
        if (change) change(recipe);
        return build_load_image(recipe);
    }
    // Writes the three programs a system software load needs: main, I/O and start-up, each valid
    // with creation time 1.
    void put_system_software() {
        put(pgm, "rk5200h_" + version, 1, image(IMAGE_SYSTEM_PROGRAM));
        put(pgm, "rk5200h_io_" + version, 1, image(IMAGE_SYSTEM_PROGRAM));
        put(pgm, "rk5200h_start_" + version, 1, image(IMAGE_SYSTEM_PROGRAM));
    }
    // Enters the setup page, prepares, and checks the boxes shown on the way.
    bool prepare(LoaderFunction function, const std::vector<Box>& boxes) {
        enter();
        for (const Box& box : boxes) script_expect_box(box.text, box.caption);
        const bool ready = prepare_load(function, prepared);
        const auto& shown = script_boxes();
        EXPECT_EQ(shown.size(), boxes.size());
        for (std::size_t i = 0; i < std::min(shown.size(), boxes.size()); ++i) {
            EXPECT_EQ(shown[i].icon, boxes[i].icon) << shown[i].text;
            EXPECT_EQ(shown[i].buttons, BoxButtons::ok) << shown[i].text;
            // Every expected box text must also appear in the log, so a shown box is never missing
            // from it.
            EXPECT_NE(log_text().find(boxes[i].text), std::string::npos) << "logged: " << boxes[i].text;
        }
        return ready;
    }
};

// Each row replaces one of the three programs with a defective copy and expects the listed box,
// with the ready flag following the result. A null file marks the valid set, and an empty one
// names the main program, since the prefix and version then join directly. The start-up program's
// embedded checksum is not checked, but its release still is.
TEST_F(PreparationTest, SystemSoftwareChecksEachProgramInTurn) {
    struct Case {
        const char* name;
        const char* file;  // the program given the defect
        std::function<void(LoadImageRecipe&)> defect;  // none: a payload byte changed
        std::vector<std::string> texts;
        const char* caption;
    };
    const std::string main_name = "rk5200h_" + version;
    const std::string io_name = "rk5200h_io_" + version;
    const std::string start_name = "rk5200h_start_" + version;
    const Case cases[] = {
        {"a valid set", nullptr, {}, {}, ""},
        {"main program with a wrong payload checksum", "", {}, {"File CRC check failed for '%s'."}, "Error"},
        {"I/O program with a wrong payload checksum", "io_", {}, {"File CRC check failed for '%s'."}, "Error"},
        {"main program not a release", "", [](LoadImageRecipe& s) { s.release = 7; },
         {"ERROR : '%s' is NOT a release software version."}, "ERROR"},
        {"main program with a bad embedded checksum", "",
         [](LoadImageRecipe& s) { s.embedded = EmbeddedCrc::final_value; }, {"ERROR : '%s' BAD embedded CRC."}, "ERROR"},
        {"I/O program of the wrong type", "io_", [](LoadImageRecipe& s) { s.type = IMAGE_OS; },
         {"Failed to open file '%s'."}, "Error"},
        {"start-up program's embedded checksum is not checked", "start_",
         [](LoadImageRecipe& s) { s.embedded = EmbeddedCrc::final_value; }, {}, ""},
        {"start-up program not a release", "start_", [](LoadImageRecipe& s) { s.release = 9; },
         {"ERROR : '%s' is NOT a release software version."}, "ERROR"},
    };
    put_system_software();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_reset();
        // All three programs are rewritten each row, so a defect from the previous row does not
        // carry over.
        put_system_software();
        std::string defective;
        if (c.file) {
            defective = path(pgm, "rk5200h_" + std::string(c.file) + version);
            std::string bytes = image(IMAGE_SYSTEM_PROGRAM, c.defect);
            // With no recipe change, one byte just past the header is flipped, so only the payload
            // checksum fails.
            if (!c.defect) flip_byte(bytes, load_image_header_size + 9);
            put(pgm, "rk5200h_" + std::string(c.file) + version, 1, bytes);
        }
        std::vector<Box> boxes;
        for (const std::string& text : c.texts) boxes.push_back({fill(text, defective), c.caption});
        EXPECT_EQ(prepare(LF_SYSTEM_SOFTWARE, boxes), boxes.empty());
        EXPECT_EQ(catalogue_ready(CAT_SYSTEM_SOFTWARE), boxes.empty());
        if (boxes.empty()) {
            // On success the files are listed main, I/O, start-up.
            EXPECT_EQ(prepared.files, (std::vector<std::string>{path(pgm, main_name), path(pgm, io_name),
                                                                  path(pgm, start_name)}));
        }
    }
}

// The two update companions never make prepare_load fail. A bad payload brings a warning box
// captioned "CRC FAILED" and drops the file, while a header of the wrong type drops it with no
// box.
TEST_F(PreparationTest, UpdateCompanionsNeverBlockTheLoad) {
    put_system_software();
    struct Case {
        const char* name;
        std::string execs;  // empty: no file
        std::string data;
        bool execs_present;
        bool data_present;
        std::vector<Box> boxes;
    };
    const std::string good = image(IMAGE_UPDATE_PAYLOAD, [](LoadImageRecipe& s) { s.elf = false; });
    std::string bad_payload = good;
    flip_byte(bad_payload, load_image_header_size + 3);
    const std::string wrong_type = image(IMAGE_SYSTEM_PROGRAM);
    const Case cases[] = {
        {"none", "", "", false, false, {}},
        {"both", good, good, true, true, {}},
        {"scripts with a bad payload are warned about", bad_payload, bad_payload, false, false,
         {{"WARNING : 'update_execs_" + version + "' payload CRC failed. Will not load.", "CRC FAILED",
           BoxIcon::warning},
          {"WARNING : 'update_data_" + version + "' payload CRC failed. Will not load.", "CRC FAILED",
           BoxIcon::warning}}},
        {"a header that does not validate is silently absent", wrong_type, good, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_reset();
        // Removes the companions left by the previous row so an absent row really has no file.
        std::remove(path(pgm, "update_execs_" + version).c_str());
        std::remove(path(pgm, "update_data_" + version).c_str());
        if (!c.execs.empty()) put(pgm, "update_execs_" + version, 1, c.execs);
        if (!c.data.empty()) put(pgm, "update_data_" + version, 1, c.data);
        EXPECT_TRUE(prepare(LF_SYSTEM_SOFTWARE, c.boxes));
        EXPECT_EQ(prepared.update_execs_present, c.execs_present);
        EXPECT_EQ(prepared.update_data_present, c.data_present);
        EXPECT_EQ(prepared.update_execs_path, c.execs_present ? path(pgm, "update_execs_" + version) : "");
    }
}

// The ready flag is set first so each row shows that an empty catalogue clears it; the message
// names the folder searched.
TEST_F(PreparationTest, EmptyCataloguesAreRefusedWithTheirFolder) {
    struct Case {
        LoaderFunction function;
        CatalogueKind kind;
        const char* form;
        const char* folder;
    };
    const Case cases[] = {
        {LF_SYSTEM_SOFTWARE, CAT_SYSTEM_SOFTWARE, "No loadable programs found in: '%s'.", "System Files"},
        {LF_OS_IMAGE, CAT_OS_IMAGES, "No loadable OS Images found in: '%s'.", "System Files"},
        {LF_BOOT_IMAGE, CAT_BOOT_PROGRAM, "No loadable boot program found in: '%s'.", "System Files"},
        {LF_TERRAIN, CAT_TERRAIN, "No loadable terrain found in: '%s'.", "Terrain Files"},
        {LF_AIRPORT, CAT_AIRPORT, "No loadable nav files found in: '%s'.", "Airport Files"},
        {LF_OBSTACLE, CAT_OBSTACLE, "No loadable obstacles found in: '%s'.", "Obstacle Files"},
        {LF_OVERLAY, CAT_OVERLAY, "No loadable overlays found in: '%s'.", "Overlay Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        script_reset();
        set_catalogue_ready(c.kind, true);
        EXPECT_FALSE(prepare(c.function, {{fill(c.form, folder(c.folder))}}));
        EXPECT_FALSE(catalogue_ready(c.kind));
    }
    // A configuration read has no files to prepare, so prepare_load returns false; no box is
    // queued for it.
    EXPECT_FALSE(prepare_load(LF_READ_CONFIG, prepared)) << "no files to prepare";
}

// An existing backup under this unit's name is reused and left as it was, and another unit's file
// is never touched. After removal, the unit's name is still chosen over the other unit's newer
// file, and the file is not recreated. Without unit names the fallback name is used.
TEST_F(PreparationTest, BackupGoesToThisUnitsOwnFileAndLeavesItIntact) {
    put_system_software();
    put("Parameter Files", "Params_SN0000abcd.dat", 1, "previous backup\n");
    put("Parameter Files", "Params_SN99999999.dat", 5, "another unit\n");
    EXPECT_TRUE(prepare(LF_SYSTEM_SOFTWARE, {}));
    EXPECT_EQ(parameter_file_path(), path("Parameter Files", "Params_SN0000abcd.dat"));
    EXPECT_EQ(read_whole_file(parameter_file_path()), "previous backup\n");
    EXPECT_EQ(read_whole_file(path("Parameter Files", "Params_SN99999999.dat")), "another unit\n");

    std::remove(parameter_file_path().c_str());
    EXPECT_TRUE(prepare(LF_SYSTEM_SOFTWARE, {}));
    EXPECT_EQ(parameter_file_name(), "Params_SN0000abcd.dat") << "not the other unit's newer file";
    EXPECT_FALSE(file_exists(parameter_file_path())) << "only shown to be writable";

    unit_names_reset();
    EXPECT_TRUE(prepare(LF_SYSTEM_SOFTWARE, {}));
    EXPECT_EQ(parameter_file_name(), "Param_temp.dat");
}

// upload.cfg points the parameter folder at a path that does not exist. The programs are plain
// text, so the single box expected shows the parameter check runs before any image is opened; it
// also clears the boot flag.
TEST_F(PreparationTest, UnwritableParameterFolderIsRefusedBeforeAnyImageIsOpened) {
    const std::string missing = top.file("no such folder");
    top.write("upload.cfg", "PRM_DIR=" + missing + "\n");
    put(pgm, "rk5200h_" + version, 1, "not an image");
    put(pgm, "rk5200h_io_" + version, 1, "not an image");
    put(pgm, "rk5200h_start_" + version, 1, "not an image");
    put(pgm, "u_boot_1.hhf", 1, "not an image");
    const std::string backup = missing + path_separator + "Params_SN0000abcd.dat";
    EXPECT_FALSE(prepare(LF_SYSTEM_SOFTWARE, {{fill("Could not create '%s'.", backup)}}));
    script_reset();
    EXPECT_FALSE(prepare(LF_BOOT_IMAGE, {{fill("Could not create '%s'.", backup)}}));
    EXPECT_FALSE(catalogue_ready(CAT_BOOT_PROGRAM));
}

// The OS set is three files checked only for a valid header: the release value on the dtb file is
// accepted. A root file system of the wrong type fails but leaves the OS flag set, whereas a wrong
// boot image clears the boot flag. A patched payload byte in the boot image is still accepted.
TEST_F(PreparationTest, OsAndBootImagesNeedOnlyAValidHeader) {
    const std::string os_version = "5.hhf";
    const auto put_os = [&](uint32_t rootfs_type) {
        put(pgm, "uImage_" + os_version, 1, image(IMAGE_OS));
        put(pgm, "foo_dtb_" + os_version, 1, image(IMAGE_OS, [](LoadImageRecipe& s) { s.release = 1; }));
        put(pgm, "ubi_img_" + os_version, 1, image(rootfs_type));
    };
    put_os(IMAGE_OS);
    EXPECT_TRUE(prepare(LF_OS_IMAGE, {}));
    EXPECT_TRUE(catalogue_ready(CAT_OS_IMAGES));
    EXPECT_EQ(prepared.files, (std::vector<std::string>{path(pgm, "uImage_5.hhf"), path(pgm, "foo_dtb_5.hhf"),
                                                          path(pgm, "ubi_img_5.hhf")}));
    put_os(IMAGE_SYSTEM_PROGRAM);
    EXPECT_FALSE(prepare(LF_OS_IMAGE, {{fill("Failed to open file '%s'.", path(pgm, "ubi_img_5.hhf"))}}));
    EXPECT_TRUE(catalogue_ready(CAT_OS_IMAGES)) << "an OS image failure leaves the kind's flag";

    script_reset();
    put(pgm, "u_boot_3.hhf", 1, image(IMAGE_BOOT, [](LoadImageRecipe& s) { s.payload_patches = {{1, 1}}; }));
    EXPECT_TRUE(prepare(LF_BOOT_IMAGE, {}));
    put(pgm, "u_boot_3.hhf", 1, image(IMAGE_OS));
    EXPECT_FALSE(prepare(LF_BOOT_IMAGE, {{fill("Failed to open file '%s'.", path(pgm, "u_boot_3.hhf"))}}));
    EXPECT_FALSE(catalogue_ready(CAT_BOOT_PROGRAM));
}

// Either failure is reported as a header read error naming the broken file: the header path for a
// damaged header, the data path for data built with another version. The files list and phase 0
// are set whatever the outcome.
TEST_F(PreparationTest, TerrainReadsHeaderThenData) {
    const std::string name = "61734-TDB-2024-00001";
    const std::string info_path = path("Terrain Files", name + "_header.bin");
    const std::string data_path = path("Terrain Files", name + "_data.bin");
    struct Case {
        const char* name;
        bool break_info;
        bool break_data;
    };
    const Case cases[] = {{"valid pair", false, false}, {"broken header file", true, false},
                          {"data file from another database", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_reset();
        TerrainPair pair = build_terrain_pair({});
        if (c.break_info) flip_byte(pair.info_file, 300);
        if (c.break_data) pair.data_file = build_terrain_pair({.version = 2025}).data_file;
        put("Terrain Files", name + "_header.bin", 1, pair.info_file);
        put("Terrain Files", name + "_data.bin", 1, pair.data_file);
        std::vector<Box> boxes;
        if (c.break_info || c.break_data)
            boxes.push_back({fill("Could not read terrain header file '%s'.", c.break_info ? info_path : data_path)});
        EXPECT_EQ(prepare(LF_TERRAIN, boxes), boxes.empty());
        EXPECT_EQ(prepared.terrain_phase, 0);
        EXPECT_EQ(prepared.files, (std::vector<std::string>{info_path, data_path}));
    }
}

// A flipped byte brings two boxes: a checksum error with the full path, then a read error naming
// the file without folder or extension.
TEST_F(PreparationTest, AirportFileIsVerifiedAndItsSizeKept) {
    put("Airport Files", "61734-NDB-2301-00017.bin", 1, build_map_file({}));
    EXPECT_TRUE(prepare(LF_AIRPORT, {}));
    EXPECT_EQ(prepared.database_size, 3000);

    std::string broken = build_map_file({});
    flip_byte(broken, 400);
    put("Airport Files", "61734-NDB-2301-00017.bin", 1, broken);
    script_reset();
    EXPECT_FALSE(prepare(LF_AIRPORT, {{"CRC Error on File " + path("Airport Files", "61734-NDB-2301-00017.bin")},
                                      {"Could not read airport file '61734-NDB-2301-00017'."}}));
}

// One sectioned file serves as both obstacle and overlay, and each defect must produce its reason
// inside the kind's message. Cutting at byte 100 fails the header read, flipping byte 20 its
// checksum. Cutting at 300 fails the info read, flipping 300 its checksum. Losing or flipping the
// last byte fails the data section. The code field serves only as the trace label.
TEST_F(PreparationTest, SectionedFileFailuresNameTheirReason) {
    struct Case {
        int code;
        std::function<void(std::string&)> defect;
        const char* obstacle;
        const char* overlay;
    };
    const Case cases[] = {
        {0, [](std::string&) {}, nullptr, nullptr},
        {-2, [](std::string& f) { f = truncated(f, 100); }, "Failed read of Obstacle File Header.",
         "Failed read of Overlay File Header."},
        {-3, [](std::string& f) { flip_byte(f, 20); }, "CRC Failed : Obstacle File Header.",
         "CRC Failed : Overlay File Header."},
        {-4, [](std::string& f) { f = truncated(f, 300); }, "Failed read of Obstacle File Info.",
         "Failed read of Overlay File Info."},
        {-5, [](std::string& f) { flip_byte(f, 300); }, "CRC Failed : Obstacle File Info Section.",
         "CRC Failed : Overlay File Info Section."},
        {-6, [](std::string& f) { f = truncated(f, f.size() - 1); }, "Failed read of Obstacle File Data.",
         "Failed read of Overlay File Data."},
        {-7, [](std::string& f) { flip_byte(f, f.size() - 1); }, "CRC Failed : Obstacle File Data Section.",
         "CRC Failed : Overlay File Data Section."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string file = build_sectioned_file({});
        c.defect(file);
        put("Obstacle Files", "61734-ODB-0001-00001.bin", 1, file);
        put("Overlay Files", "61734-GDB-0001-00001.bin", 1, file);
        script_reset();
        std::vector<Box> boxes;
        if (c.obstacle) boxes.push_back({fill("Obstacle File Error - '%s'.", c.obstacle)});
        EXPECT_EQ(prepare(LF_OBSTACLE, boxes), boxes.empty());
        script_reset();
        boxes.clear();
        if (c.overlay) boxes.push_back({fill("Overlay File Error - '%s'.", c.overlay)});
        EXPECT_EQ(prepare(LF_OVERLAY, boxes), boxes.empty());
    }
}

}  // namespace
