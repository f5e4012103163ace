#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

Small, valid (or nearly valid) inputs of each surface, so that a run starts from the forms the
code expects. The decryption seeds are encrypted with the public half of the key in
ResponseDecryptionFuzz.cpp (the openssl command line does the RSA work).
"""
import base64
import gzip
import json
import os
import re
import sqlite3
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def weather(hours, days):
    def unit(temp, low, high, feels, wind, rain):
        return {"temp": temp, "min_temp": low, "max_temp": high, "feels_like": feels,
                "wspd": wind, "precip_total": rain}
    names = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
    daily = []
    for i in range(days):
        item = {"dow": names[i % 7], "fcst_valid_local": "2023-11-%02dT07:00:00+0900" % (13 + i),
                "metric": {"min_temp": 10 + i, "max_temp": 20.5 + i},
                "imperial": {"min_temp": 50 + i, "max_temp": 70 + i}}
        if i:
            item["day"] = {"phrase_32char": "Rain"}
        daily.append(item)
    return {
        "conditionsshort": {"observation": {
            "wx_phrase": "Fair", "rh": 64.5, "wdir_cardinal": "NNE", "uv_index": 7,
            "pressure_tend": 2, "metric": unit(23.5, 18.4, 27.5, 26, 12.4, 0),
            "imperial": unit(74.3, 65.1, 81.5, 78.8, 7, 0.02)}},
        "fcsthourly24short": {"forecasts": [
            {"pop": 20 if i == 0 else 5, "phrase_32char": "Cloudy",
             "fcst_valid": 1700000000 + i * 3600,
             "fcst_valid_local": "2023-11-15T%02d:13:20+0900" % ((7 + i) % 24),
             "metric": {"temp": 20 + i * 0.5}, "imperial": {"temp": 68 + i}}
            for i in range(hours)]},
        "fcstdaily10short": {"forecasts": daily},
    }


def lenient_weather():
    """A document every client reads though hardly a member is of the kind it is read as:
    numbers as texts, a direction as a number, a true where a text is read, no hours, a day
    without its day part and a phrase longer than any text is kept."""
    document = weather(0, 2)
    observation = document["conditionsshort"]["observation"]
    observation.update({"rh": "88", "wdir_cardinal": 270, "wx_phrase": "Rain " * 300,
                        "uv_index": None, "pressure_tend": True})
    observation["metric"]["temp"] = "12.5"
    observation["imperial"]["feels_like"] = "1e999"
    del document["fcsthourly24short"]
    document["fcstdaily10short"]["forecasts"][1]["day"] = None
    return document


def first_air(index, source="service"):
    amounts = [12, 30, 8, 2, 41, 0.4]
    return {"globalairquality": [{"source": source, "air_quality_idx": index,
                                  "pollutants": [{"pollutant_amount": a} for a in amounts]}]}


def second_air(index):
    values = {"pm25": 20, "pm10": 35, "no2": 9, "so2": 3, "o3": 44, "co": 2}
    return {"data": {"aqi": index, "iaqi": {k: {"v": v} for k, v in values.items()}}}


def encrypt(clear, key_der):
    """Base64 of PKCS #1 v1.5 blocks, each of as many clear bytes as the key takes (the
    modulus length less 11)."""
    with tempfile.TemporaryDirectory() as tmp:
        key = os.path.join(tmp, "key.der")
        with open(key, "wb") as out:
            out.write(key_der)
        modulus = subprocess.run(["openssl", "rsa", "-inform", "DER", "-in", key, "-noout",
                                  "-modulus"], check=True, capture_output=True, text=True).stdout
        piece = len(modulus.strip().split("=", 1)[1]) // 2 - 11
        blocks = b""
        for at in range(0, len(clear), piece):
            part = os.path.join(tmp, "part")
            with open(part, "wb") as out:
                out.write(clear[at:at + piece])
            blocks += subprocess.run(
                ["openssl", "pkeyutl", "-encrypt", "-inkey", key, "-keyform", "DER",
                 "-pkeyopt", "rsa_padding_mode:pkcs1", "-in", part],
                check=True, capture_output=True).stdout
        return base64.b64encode(blocks).decode()


def test_key():
    with open(os.path.join(HERE, "ResponseDecryptionFuzz.cpp")) as source:
        text = source.read()
    body = text.split("kTestKey =", 1)[1].split(";", 1)[0]
    return base64.b64decode("".join(re.findall(r'"([^"]*)"', body)))


def database(path, rows):
    columns = [
        ("weatherId", "INTEGER"), ("latitude", "REAL"), ("longitude", "REAL"),
        ("location_city", "TEXT"), ("location_country", "TEXT"), ("location_detail", "TEXT"),
        ("is_current_location", "INTEGER"), ("is_show_location_detail", "INTEGER"),
        ("is_bluetooth_device", "INTEGER"), ("is_show_widget", "INTEGER"),
        ("is_show_watch", "INTEGER"), ("is_show_current", "INTEGER"),
        ("temperature_current", "REAL"), ("temperature_max", "REAL"),
        ("temperature_min", "REAL"), ("temperature_uint", "TEXT"),
        ("weather_description", "TEXT"), ("weather_icon", "TEXT"), ("humidity", "REAL"),
        ("rain_chance", "REAL"), ("wind", "TEXT"), ("precipitation", "REAL"),
        ("pressure", "REAL"), ("visibility", "REAL"), ("uv_index", "INTEGER"),
        ("air_quality_idx", "INTEGER"), ("pollutant_pm25", "INTEGER"),
        ("pollutant_pm10", "INTEGER"), ("pollutant_no2", "INTEGER"),
        ("pollutant_so2", "INTEGER"), ("pollutant_ozone", "INTEGER"), ("pollutant_co", "REAL")]
    db = sqlite3.connect(path)
    column_list = ", ".join('"%s" %s%s NOT NULL' % (name, kind, " PRIMARY KEY" if i == 0 else "")
                         for i, (name, kind) in enumerate(columns))
    db.execute('CREATE TABLE IF NOT EXISTS "Weather" (%s)' % column_list)
    for row in rows:
        db.execute('INSERT INTO "Weather" VALUES (%s)' % ",".join("?" * len(columns)), row)
    db.commit()
    db.close()
    with open(path, "rb") as source:
        return source.read()


def city_row(row_id, city, current, device, aqi):
    return [row_id, 31.23, 121.47, city, "China", "People's Square", device, 1, 0, 1, 0,
            current, 24.0, 28.0, 18.0, "metric", "Fair", "duck", 65.0, 20.0, "NNE 12", 0.0,
            1013.0, 10.0, 7, aqi, 12, 30, 8, 2, 41, 0.4]


def main():
    full = compact(weather(24, 11))
    small = compact(weather(3, 2))

    key = test_key()
    # The target takes answers of up to four blocks.
    write("response_decryption", "second-air-quality",
          encrypt(compact(second_air(57)).encode(), key))
    write("response_decryption", "one-block", encrypt(b"{}", key))

    write("weather_reader", "full", full)
    write("weather_reader", "small", small)
    write("weather_reader", "empty-object", "{}")
    write("weather_reader", "lenient", compact(lenient_weather()))

    write("widget_weather_reader", "small", small)
    with open(os.path.join(ROOT, "CorvaneHomeWidgetExtension", "timeline",
                           "WeatherSampleData.json"), encoding="utf-8") as sample:
        write("widget_weather_reader", "sample", compact(json.load(sample)))
    write("widget_weather_reader", "null", "null")

    write("air_quality_reader", "first", compact(first_air(57)))
    write("air_quality_reader", "first-mock", compact(first_air(57, "mock")))
    write("air_quality_reader", "second", compact(second_air(100)))
    write("air_quality_reader", "second-lowest", '{"data":{"aqi":-9223372036854775808}}')
    write("air_quality_reader", "second-huge", '{"data":{"aqi":-1e300}}')

    write("defaults_file", "plain", json.dumps(
        {"Key_LocationData": "[]", "appVersion": "1.0.0", "temperature": "temperature_c",
         "list": [1, 2.5, True, None], "nested": {"a": {"b": "c"}}}, indent=2, sort_keys=True))
    write("defaults_file", "empty-object", "{}")
    write("defaults_file", "nested", "[" * 200 + "]" * 200)

    # "c<n>" names the writer's chunks in order, "f<n>" the other member files (MemberIndexFuzz).
    write("member_index", "pieced", compact({"list": ["c0", "c1", "c2"]}))
    write("member_index", "whole", compact({"text": "f0", "big": "f3"}))
    write("member_index", "repeated", compact({"list": ["c0", "c1", "c0"]}))
    write("member_index", "mixed", compact({"list": ["c1", "f3"], "other": "f1", "pipe": "f2"}))

    for name, text in [("offset-colon", "2024-05-01T08:30:00+08:00"),
                       ("offset-plain", "2024-05-01T08:30:00+0800"),
                       ("utc", "1999-12-31T23:59:59Z"), ("leap-day", "2024-02-29T00:00:00Z")]:
        write("iso_date", name, text)

    with open(os.path.join(ROOT, "resources", "world-cities.json"), encoding="utf-8") as table:
        cities = json.load(table)
    write("world_city_table", "first-cities", compact(cities[:8]))
    write("world_city_table", "one-city", compact(cities[:1]))
    write("world_city_table", "lenient", '[1,{"id":"X","lat":"95","lon":"1e3"},{"id":"X"}]')

    with tempfile.TemporaryDirectory() as tmp:
        write("database_file", "empty-table", database(os.path.join(tmp, "a.sqlite3"), []))
        write("database_file", "two-cities", database(
            os.path.join(tmp, "b.sqlite3"),
            [city_row(1, "Shanghai", 1, 1, 57), city_row(2, "Tokyo", 0, 0, 12)]))

    token = "POST /app/corvane/v2/gettoken.aspx?id=6499000001&secret=@SECRET@ HTTP/1.1\r\n" \
            "Host: 127.0.0.1\r\n\r\n"
    def get(name, query):
        return ("GET /app/corvane/v2/%s?id=6499000001&secret=@SECRET@%s HTTP/1.1\r\n"
                "Host: 127.0.0.1\r\nAuthorization: Bearer @TOKEN@\r\n\r\n" % (name, query))
    where = "&latitude=31.2&longitude=121.5"
    write("service_request", "token", token)
    write("service_request", "weather", get("getweather.aspx", where))
    write("service_request", "air-quality", get("getairquality.aspx", where))
    write("service_request", "air-quality-2", get("getairquality2.aspx", where))
    write("service_request", "ip-address", get("getipaddress.aspx", ""))
    write("service_request", "pipelined", token + get("getipaddress.aspx", "") + token)
    write("service_request", "chunked",
          token[:-2] + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
    body = gzip.compress(b"x" * 2000, mtime=0)
    write("service_request", "gzip-body",
          token[:-2].encode() + b"Content-Encoding: gzip\r\nContent-Length: "
          + str(len(body)).encode() + b"\r\n\r\n" + body)
    write("service_request", "unknown-path", "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n")

    for name, data in [("celsius", b"23.5,64"), ("negative", b"-12.25,30"),
                       ("not-utf8", b"\xff\xfe,1"), ("three-parts", b"1,2,3"),
                       ("longest", b"23.5," + b"6" * 59), ("too-long", b"23.5," + b"6" * 60),
                       ("past-the-radio", b"23.5," + b"6" * 508)]:
        write("station_reading", name, data)

    extension_seeds()
    system_file_seeds()


def frame(header, payload=b""):
    text = compact(header).encode()
    return b"CVX1" + len(text).to_bytes(4, "little") + len(payload).to_bytes(4, "little") \
        + text + payload


def extension_seeds():
    small = {"family": "systemSmall", "renderingMode": "fullColor",
             "showsContainerBackground": True, "locale": "en", "scale": 2}
    write("extension_request", "hello",
          frame({"id": 1, "service": "extension", "method": "hello", "arguments": {}}))
    write("extension_request", "describe",
          frame({"id": 2, "service": "widgets", "method": "describe",
                 "arguments": {"osVersion": "17.0"}}))
    write("extension_request", "draw",
          frame({"id": 3, "service": "widgets", "method": "draw",
                 "arguments": {"widget": "1", "timeline": 1, "entry": 0, "appearance": small}})
          + frame({"id": 4, "service": "widgets", "method": "timeline",
                   "arguments": {"widget": "1", "kind": "K", "family": "systemSmall",
                                 "configuration": "", "policy": {"kind": "after", "date": 1}}}))
    write("extension_request", "activity",
          frame({"id": 5, "service": "widgets", "method": "activity",
                 "arguments": {"attributesType": "CorvaneLiveActivityAttributes",
                               "contentState": '{"city":"Tokyo"}',
                               "presentation": "lockScreen", "appearance": small}}))
    write("extension_reply", "described",
          frame({"id": 2, "result": {"widgets": [
              {"kind": "CorvaneHomeWidget", "displayName": "Weather", "description": "",
               "families": ["systemSmall", "systemMedium"], "intentType": ""}],
              "activities": ["CorvaneLiveActivityAttributes"]}}))
    write("extension_reply", "timeline",
          frame({"id": 4, "result": {"timeline": 1, "entries": [1700000000, 1700003600],
                                     "policy": {"kind": "atEnd"}}}))
    write("extension_reply", "picture",
          frame({"id": 3, "result": {"width": 2, "height": 2, "date": 1700000000, "scale": 2,
                                     "texts": ["24°"], "images": ["sun"]}}, bytes(range(16))))
    write("extension_reply", "error",
          frame({"id": 3, "error": {"kind": "NotFound", "message": "no timeline", "code": 4}}))


def system_file_seeds():
    write("placed_widgets_file", "two-pages", json.dumps({"pages": {
        "home": [{"id": "1", "extension": "com.corvane.app.CorvaneHomeWidgetExtension",
                  "kind": "CorvaneHomeWidget", "family": "systemSmall",
                  "configuration": ""}],
        "lock": [{"id": "2", "extension": "com.corvane.app.CorvaneHomeWidgetExtension",
                  "kind": "CorvaneLockScreen1HomeWidget", "family": "accessoryInline",
                  "configuration": ""}]}}, indent=2))
    write("placed_widgets_file", "empty", '{"pages": {}}')
    state = {"city": "Tokyo", "temperature": "24", "wdir_cardinal": "NE", "aqi": ""}
    write("live_activities_file", "running", json.dumps({"enabled": True, "activities": [
        {"id": "A", "attributesType": "CorvaneLiveActivityAttributes", "attributes": {},
         "contentState": state, "state": "active", "startedAt": 1700000000,
         "updatedAt": 1700000000},
        {"id": "B", "attributesType": "CorvaneLiveActivityAttributes", "attributes": {},
         "contentState": state, "state": "ended", "startedAt": 1700000000,
         "updatedAt": 1700000100, "dismissAt": 1700014500}]}, indent=2))
    write("live_activities_file", "disabled", '{"enabled": false}')
    place = {"$class": "Place", "identifier": "1", "displayString": "Tokyo"}
    write("widget_configuration", "place",
          compact({"$class": "DynamicConfigurationIntent", "place": place}))
    write("widget_configuration", "no-place", compact({"$class": "DynamicConfigurationIntent"}))
    write("app_group_reader", "location", "{\n" + ",\n".join([
        '  "Key_LocationData": ' + json.dumps(compact({"latitude": "35.6", "longitude": "139.7",
                                                       "city": "Tokyo"})),
        '  "temperatureNumber": "24"']) + "\n}\n")


if __name__ == "__main__":
    main()
