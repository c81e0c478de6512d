#!/usr/bin/python3
"""A stand-in for the distributor on 127.0.0.1, for the demo and for tests.

It serves, in one process:
  * the web service IwsKVZ (SOAP 1.1, RPC/encoded) on HTTP: ConsultarStock,
    ConsultarActualizacion and GenerarNotaDePedido, plus its WSDL at
    GET /wsdl/IwsKVZ. Requests may carry values inline or as href/id
    references (multiRef); every request is recorded, decoded, as one JSON
    line in <root>/recibidos.jsonl;
  * an FTP server (pyftpdlib) whose folder "WebSync" holds generated update
    packages Update<n>.zip.

Usage:
  distributor.py serve --root DIR [--http-port N] [--ftp-port N]
                       [--user kvz] [--password kvz] [--packages 2-4]
                       [--script-name Update.sql] [--multiref]
      Prints "distributor http=<port> ftp=<port>" once both listen (port 0
      picks a free one) and serves until SIGTERM or SIGINT.
  distributor.py point --database FILE --http-port N --ftp-port N
                       [--user kvz] [--password kvz]
      Points a catalog database's configuracion (ws_url, ws_wsdl,
      ftp_servidor, ftp_puerto, ftp_usuario, ftp_clave) at a stand-in on
      127.0.0.1 (runs isql-fb on the file; the database must not be in use).
  distributor.py package --out DIR --number N [--script-name Update.sql]
      Writes one update package, <DIR>/Update<N>.zip.

How the tests steer the answers:
  * ConsultarStock: <root>/stock.json, read at every call, maps article ids
    (as text) to the answer text, or to null for a nil answer. Ids not in it:
    id % 3 gives "Disponible", "Crítico" or "No Disponible"; an id below 1 is
    answered with a SOAP fault (HTTP 500) "Artículo inexistente".
  * ConsultarActualizacion(n): the numbers of the packages in WebSync above n,
    ascending, joined by "|"; "" when there is none.
  * GenerarNotaDePedido: "S", unless the note's Descripcion starts with
    "RECHAZAR:" (the answer is the rest of it), its CodigoCliente is empty
    ("Cliente desconocido.") or its CantItems differs from the lines sent
    ("La cantidad de ítems no coincide con los ítems enviados.").
"""

import argparse
import datetime
import io
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.dom import minidom

ENV_NS = "http://schemas.xmlsoap.org/soap/envelope/"
ENC_NS = "http://schemas.xmlsoap.org/soap/encoding/"
XSD_NS = "http://www.w3.org/2001/XMLSchema"
XSI_NS = "http://www.w3.org/2001/XMLSchema-instance"
SERVICE_NS = "urn:wsKVZIntf-IwsKVZ"
NOTA_NS = "urn:ClasesNotaPedido"
ACTION_PREFIX = SERVICE_NS + "#"
OPERATIONS = {
    "ConsultarStock": "pIdArticulo",
    "ConsultarActualizacion": "pNumero",
    "GenerarNotaDePedido": "pNotaPedido",
}


class Fault(Exception):
    def __init__(self, code, text, status=500):
        super().__init__(text)
        self.code = code
        self.text = text
        self.status = status


# ---------------------------------------------------------------- decoding

def element_children(node):
    return [c for c in node.childNodes if c.nodeType == c.ELEMENT_NODE]


def resolve_qname(node, qname):
    """'prefix:local' of an attribute value, as '{uri}local' by the in-scope
    declarations of node (prefixes mean nothing by themselves)."""
    if ":" in qname:
        prefix, local = qname.split(":", 1)
        attr = "xmlns:" + prefix
    else:
        prefix, local, attr = "", qname, "xmlns"
    n = node
    while n is not None and n.nodeType == n.ELEMENT_NODE:
        if n.hasAttribute(attr):
            return "{%s}%s" % (n.getAttribute(attr), local)
        n = n.parentNode
    if prefix == "xml":
        return "{http://www.w3.org/XML/1998/namespace}%s" % local
    raise Fault("SOAP-ENV:Client", "Prefijo no declarado: %s" % prefix, 500)


def text_of(node):
    return "".join(c.data for c in node.childNodes if c.nodeType in (c.TEXT_NODE, c.CDATA_SECTION_NODE))


def find_ids(node, ids):
    for c in element_children(node):
        if c.hasAttribute("id"):
            ids[c.getAttribute("id")] = c
        find_ids(c, ids)


def decode(node, ids, name=None, depth=0):
    """One value: {"name", "type", "nil", "value"} with "value" an int, float,
    str, None, or a list of decoded members (structs and arrays)."""
    if depth > 20:
        raise Fault("SOAP-ENV:Client", "Referencias circulares", 500)
    name = name if name is not None else node.localName
    if node.hasAttribute("href"):
        ref = node.getAttribute("href")
        target = ids.get(ref[1:]) if ref.startswith("#") else None
        if target is None:
            raise Fault("SOAP-ENV:Client", "Referencia desconocida: %s" % ref, 500)
        result = decode(target, ids, name, depth + 1)
        result["href"] = True
        return result
    xsi_type = node.getAttributeNS(XSI_NS, "type")
    type_name = resolve_qname(node, xsi_type) if xsi_type else None
    result = {"name": name, "type": type_name, "nil": node.getAttributeNS(XSI_NS, "nil") in ("true", "1")}
    if node.hasAttributeNS(ENC_NS, "arrayType"):
        result["arrayType"] = resolve_qname(node, node.getAttributeNS(ENC_NS, "arrayType"))
    kids = element_children(node)
    if result["nil"]:
        result["value"] = None
    elif kids or type_name == "{%s}Array" % ENC_NS:
        result["value"] = [decode(k, ids, None, depth + 1) for k in kids]
    else:
        result["value"] = scalar(type_name, text_of(node))
    return result


def scalar(type_name, text):
    try:
        if type_name == "{%s}int" % XSD_NS:
            return int(text.strip())
        if type_name == "{%s}double" % XSD_NS:
            t = text.strip()
            return {"INF": float("inf"), "-INF": float("-inf"), "NaN": float("nan")}.get(t) or float(t)
    except ValueError:
        raise Fault("SOAP-ENV:Client", "Valor inválido para %s: %r" % (type_name, text), 500)
    return text


def parse_request(body, soap_action):
    try:
        doc = minidom.parseString(body)
    except Exception as e:  # noqa: BLE001 - any parser error is the client's fault
        raise Fault("SOAP-ENV:Client", "XML ilegible: %s" % e, 400)
    env = doc.documentElement
    if env.namespaceURI != ENV_NS or env.localName != "Envelope":
        raise Fault("SOAP-ENV:VersionMismatch", "No es un sobre SOAP 1.1", 500)
    bodies = [c for c in element_children(env) if c.namespaceURI == ENV_NS and c.localName == "Body"]
    if not bodies or not element_children(bodies[0]):
        raise Fault("SOAP-ENV:Client", "Sobre sin cuerpo", 500)
    body_node = bodies[0]
    ids = {}
    find_ids(body_node, ids)
    call = element_children(body_node)[0]
    if call.namespaceURI != SERVICE_NS:
        raise Fault("SOAP-ENV:Client", "Namespace desconocido: %s" % call.namespaceURI, 500)
    operation = call.localName
    if operation not in OPERATIONS:
        raise Fault("SOAP-ENV:Client", "Operación desconocida: %s" % operation, 500)
    action = (soap_action or "").strip()
    if len(action) >= 2 and action[0] == '"' and action[-1] == '"':
        action = action[1:-1]
    if action != ACTION_PREFIX + operation:
        raise Fault("SOAP-ENV:Client", "SOAPAction no corresponde: %s" % soap_action, 500)
    params = [decode(p, ids) for p in element_children(call)]
    return operation, call.namespaceURI, params


# ---------------------------------------------------------------- answers

class Service:
    def __init__(self, root, multiref):
        self.root = root
        self.websync = os.path.join(root, "WebSync")
        self.record_file = os.path.join(root, "recibidos.jsonl")
        self.multiref = multiref
        self.lock = threading.Lock()

    def record(self, entry):
        with self.lock:
            with open(self.record_file, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry, ensure_ascii=False, allow_nan=True) + "\n")

    def param(self, operation, params, expected_type):
        expected = OPERATIONS[operation]
        if len(params) != 1 or params[0]["name"] != expected:
            raise Fault("SOAP-ENV:Client", "Se esperaba el parámetro %s" % expected, 500)
        p = params[0]
        if expected_type and p["type"] != expected_type:
            raise Fault("SOAP-ENV:Client", "Tipo inesperado de %s: %s" % (expected, p["type"]), 500)
        return p

    def answer(self, operation, params):
        if operation == "ConsultarStock":
            ident = self.param(operation, params, "{%s}int" % XSD_NS)["value"]
            table = {}
            try:
                with open(os.path.join(self.root, "stock.json"), encoding="utf-8") as f:
                    table = json.load(f)
            except FileNotFoundError:
                pass
            if str(ident) in table:
                return table[str(ident)]
            if ident < 1:
                raise Fault("SOAP-ENV:Server", "Artículo inexistente", 500)
            return ["Disponible", "Crítico", "No Disponible"][ident % 3]
        if operation == "ConsultarActualizacion":
            last = self.param(operation, params, "{%s}int" % XSD_NS)["value"]
            return "|".join(str(n) for n in package_numbers(self.websync) if n > last)
        note = self.param(operation, params, "{%s}TNotaPedido" % NOTA_NS)
        fields = {m["name"]: m for m in (note["value"] or [])}
        description = (fields.get("Descripcion") or {}).get("value") or ""
        client = (fields.get("CodigoCliente") or {}).get("value") or ""
        count = (fields.get("CantItems") or {}).get("value")
        items = [i for i in ((fields.get("Items") or {}).get("value") or []) if not i["nil"]]
        if description.startswith("RECHAZAR:"):
            return description[len("RECHAZAR:"):]
        if not client:
            return "Cliente desconocido."
        if count != len(items):
            return "La cantidad de ítems no coincide con los ítems enviados."
        return "S"

    def envelope(self, operation, value):
        if value is None:
            ret = '<return xsi:nil="true"/>'
            refs = ""
        elif self.multiref:
            ret = '<return href="#1"/>'
            refs = '<NS2:string id="1" xsi:type="xsd:string" xmlns:NS2="%s">%s</NS2:string>' % (
                ENC_NS, escape(value))
        else:
            ret = '<return xsi:type="xsd:string">%s</return>' % escape(value)
            refs = ""
        return (
            '<?xml version="1.0" encoding="utf-8"?>'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="%s" xmlns:xsd="%s" xmlns:xsi="%s" xmlns:SOAP-ENC="%s">'
            '<SOAP-ENV:Body SOAP-ENV:encodingStyle="%s">'
            '<NS1:%sResponse xmlns:NS1="%s">%s</NS1:%sResponse>%s'
            '</SOAP-ENV:Body></SOAP-ENV:Envelope>'
            % (ENV_NS, XSD_NS, XSI_NS, ENC_NS, ENC_NS, operation, SERVICE_NS, ret, operation, refs)
        ).encode("utf-8")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def fault_envelope(fault):
    return (
        '<?xml version="1.0" encoding="utf-8"?>'
        '<SOAP-ENV:Envelope xmlns:SOAP-ENV="%s"><SOAP-ENV:Body><SOAP-ENV:Fault>'
        '<faultcode>%s</faultcode><faultstring>%s</faultstring>'
        '</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>' % (ENV_NS, fault.code, escape(fault.text))
    ).encode("utf-8")


def wsdl(host, port):
    return ("""<?xml version="1.0" encoding="utf-8"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
  xmlns:tns="%(ns)s" name="IwsKVZservice" targetNamespace="%(ns)s">
  <portType name="IwsKVZ"/>
  <binding name="IwsKVZbinding" type="tns:IwsKVZ">
    <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
  </binding>
  <service name="IwsKVZservice">
    <port name="IwsKVZPort" binding="tns:IwsKVZbinding">
      <soap:address location="http://%(host)s:%(port)d/soap/IwsKVZ"/>
    </port>
  </service>
</definitions>
""" % {"ns": SERVICE_NS, "host": host, "port": port}).encode("utf-8")


def make_handler(service):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):  # quiet: tests read the record file
            pass

        def reply(self, status, body, content_type="text/xml; charset=utf-8"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

        def do_GET(self):
            if self.path.rstrip("/").lower() == "/wsdl/iwskvz":
                self.reply(200, wsdl(self.server.server_address[0], self.server.server_address[1]))
            else:
                self.reply(404, b"not found", "text/plain")

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length)
            entry = {
                "path": self.path,
                "soapAction": self.headers.get("SOAPAction"),
                "contentType": self.headers.get("Content-Type"),
                "body": raw.decode("utf-8", "replace"),
            }
            try:
                operation, namespace, params = parse_request(raw, self.headers.get("SOAPAction"))
                entry["operation"] = operation
                entry["namespace"] = namespace
                entry["params"] = params
                value = service.answer(operation, params)
                entry["answer"] = value
                service.record(entry)
                self.reply(200, service.envelope(operation, value))
            except Fault as fault:
                entry["fault"] = fault.text
                service.record(entry)
                self.reply(fault.status, fault_envelope(fault))

    return Handler


# ---------------------------------------------------------------- packages

def package_numbers(folder):
    numbers = []
    try:
        names = os.listdir(folder)
    except FileNotFoundError:
        return numbers
    for name in names:
        if name.startswith("Update") and name.endswith(".zip") and name[6:-4].isdigit():
            numbers.append(int(name[6:-4]))
    return sorted(numbers)


def parse_range(text):
    numbers = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-", 1)
            numbers.extend(range(int(a), int(b) + 1))
        else:
            numbers.append(int(part))
    return numbers


def pdf_bytes(title, lines):
    """A one-page A4 pdf with a title and a few lines of Helvetica."""
    def esc(t):
        return t.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    content = ["BT /F1 28 Tf 60 760 Td (%s) Tj ET" % esc(title)]
    y = 720
    for line in lines:
        content.append("BT /F1 14 Tf 60 %d Td (%s) Tj ET" % (y, esc(line)))
        y -= 22
    stream = "\n".join(content).encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
        b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = io.BytesIO()
    out.write(b"%PDF-1.4\n")
    offsets = []
    for i, obj in enumerate(objects, 1):
        offsets.append(out.tell())
        out.write(b"%d 0 obj\n" % i + obj + b"\nendobj\n")
    xref = out.tell()
    out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    for off in offsets:
        out.write(b"%010d 00000 n \n" % off)
    out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
    return out.getvalue()


def jpg_bytes(title, lines):
    """A small jpeg picture, drawn by rendering a pdf page with pdftoppm."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "p.pdf")
        with open(src, "wb") as f:
            f.write(pdf_bytes(title, lines))
        subprocess.run(["pdftoppm", "-jpeg", "-r", "30", "-singlefile", src, os.path.join(tmp, "p")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "p.jpg"), "rb") as f:
            return f.read()


def package_sql(n, today):
    """The package's script: records itself, raises some prices, adds an
    article with its picture and a digital catalog, withdraws the oldest
    catalog still offered. Keys from 800000 on are the stand-in's own; the
    script may run again after a failure without breaking keys."""
    art = 800000 + n
    cat = 800000 + n
    return """/* Paquete de actualizacion %(n)d del catalogo. */
INSERT INTO ACTUALIZACION (NUMERO, FECHA, HORA, TIPO) VALUES (%(n)d, '%(date)s', '09:00:00', 'D');

/* Precios: sube 5%% el precio de compra de cinco articulos. */
UPDATE ARTICULO SET PRECIO_COMPRA = PRECIO_COMPRA + CAST(ROUND(PRECIO_COMPRA * 0.05, 8) AS NUMERIC(18,8)),
  CAMBIO_PRECIO = 'S'
 WHERE ID_ARTICULO IN (SELECT FIRST 5 SKIP %(skip)d ID_ARTICULO FROM ARTICULO WHERE ID_ARTICULO < 800000 ORDER BY ID_ARTICULO);

/* Un articulo nuevo, con su marca y su rubro. */
UPDATE OR INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR)
  VALUES (800000, 800000, -1, 'Novedades KVZ', 'N') MATCHING (ID_RUBRO);
UPDATE OR INSERT INTO MARCA (ID_MARCA, NOMBRE, EXCLUIR)
  VALUES (800000, 'KVZ', 'N') MATCHING (ID_MARCA);
UPDATE OR INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,
  ID_PROVEEDOR, PRECIO_COMPRA, TIPO_MARGEN, NOVEDAD, FECHA_NOVEDAD, BAJA, EXCLUIR, CAMBIO_PRECIO)
  VALUES (%(art)d, 'Kit de distribucion KVZ serie %(n)d', 'Kit distribucion %(n)d', 'KVZ-N%(n)d', 21,
  800000, 800000, 1, %(price)d, 'G', 'S', '%(date)s', 'N', 'N', 'I') MATCHING (ID_ARTICULO);
UPDATE OR INSERT INTO ARTICULO_IMAGEN (ID_ARTICULO_IMAGEN, ID_ARTICULO, NOMBRE, ORDEN)
  VALUES (%(art)d, %(art)d, 'AP%(n)d.jpg', 1) MATCHING (ID_ARTICULO_IMAGEN);

/* Los precios de venta de lo que cambio. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE ID INTEGER;
BEGIN
  FOR SELECT ID_ARTICULO FROM ARTICULO
       WHERE ID_ARTICULO = %(art)d
          OR ID_ARTICULO IN (SELECT FIRST 5 SKIP %(skip)d ID_ARTICULO FROM ARTICULO WHERE ID_ARTICULO < 800000 ORDER BY ID_ARTICULO)
      INTO :ID
  DO
    EXECUTE PROCEDURE CALCULAR_PRECIOS('A', :ID);
END^
SET TERM ; ^

/* Catalogos: uno nuevo; se retira el mas antiguo de los que siguen vigentes. */
UPDATE OR INSERT INTO CATALOGODIGITAL (ID_CATALOGODIGITAL, NOMBRE, DESCRIPCION, ARCHIVO, NOMBRE_ARCHIVO, EXCLUIR, IMAGEN)
  VALUES (%(cat)d, 'Novedades %(n)d', 'Novedades del paquete %(n)d', 'CP%(n)d.pdf', 'Novedades_%(n)d.pdf', 'N',
  'CP%(n)d.jpg') MATCHING (ID_CATALOGODIGITAL);
UPDATE CATALOGODIGITAL SET EXCLUIR = 'S'
 WHERE ID_CATALOGODIGITAL = (SELECT MIN(ID_CATALOGODIGITAL) FROM CATALOGODIGITAL
                             WHERE COALESCE(EXCLUIR, 'N') = 'N' AND ID_CATALOGODIGITAL <> %(cat)d);

COMMIT;
""" % {"n": n, "art": art, "cat": cat, "date": today.isoformat(), "skip": 5 * ((n - 2) % 20),
       "price": 1000 + n}


def write_package(folder, n, script_name="Update.sql", today=None):
    today = today or datetime.date.today()
    os.makedirs(folder, exist_ok=True)
    final = os.path.join(folder, "Update%d.zip" % n)
    tmp = final + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(script_name, package_sql(n, today).replace("\n", "\r\n").encode("latin-1"))
        z.writestr("Update.ini", ("[Actualizacion]\r\nNumero=%d\r\nFecha=%s\r\n" % (n, today.isoformat())))
        z.writestr("catalogos/CP%d.pdf" % n, pdf_bytes("Novedades %d" % n, [
            "Catalogo de novedades del paquete %d." % n, "Kit de distribucion KVZ serie %d." % n]))
        z.writestr("imagenes/CP%d.jpg" % n, jpg_bytes("Novedades %d" % n, ["Vista previa"]))
        z.writestr("imagenes/AP%d.jpg" % n, jpg_bytes("KVZ-N%d" % n, ["Kit de distribucion"]))
    os.replace(tmp, final)
    return final


# ---------------------------------------------------------------- commands

def serve(args):
    root = os.path.abspath(args.root)
    websync = os.path.join(root, "WebSync")
    os.makedirs(websync, exist_ok=True)
    for n in parse_range(args.packages):
        write_package(websync, n, args.script_name)

    service = Service(root, args.multiref)
    http = ThreadingHTTPServer((args.host, args.http_port), make_handler(service))
    http.daemon_threads = True
    threading.Thread(target=http.serve_forever, daemon=True).start()

    ftp_port = 0
    ftp = None
    if not args.no_ftp:
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer
        import logging
        # A handler of our own keeps pyftpdlib from logging every command.
        logging.basicConfig(level=logging.WARNING, format="distributor: %(message)s")
        logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
        authorizer = DummyAuthorizer()
        authorizer.add_user(args.user, args.password, root, perm="elr")
        handler = type("Handler", (FTPHandler,), {})
        handler.authorizer = authorizer
        handler.banner = "Distribuidor KVZ listo."
        ftp = FTPServer((args.host, args.ftp_port), handler)
        ftp_port = ftp.socket.getsockname()[1]
        threading.Thread(target=ftp.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()

    print("distributor http=%d ftp=%d" % (http.server_address[1], ftp_port), flush=True)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: done.set())
    signal.signal(signal.SIGINT, lambda *a: done.set())
    while not done.wait(0.5):
        pass
    # The servers run on daemon threads: leaving closes every socket at once.
    return 0


def point(args):
    sql = ("UPDATE CONFIGURACION SET ws_url = 'http://127.0.0.1:%(h)d/soap/IwsKVZ', "
           "ws_wsdl = 'http://127.0.0.1:%(h)d/wsdl/IwsKVZ', ftp_servidor = '127.0.0.1', "
           "ftp_puerto = %(f)d, ftp_usuario = '%(u)s', ftp_clave = '%(p)s';\nCOMMIT;\n"
           % {"h": args.http_port, "f": args.ftp_port, "u": args.user.replace("'", "''"),
              "p": args.password.replace("'", "''")})
    done = subprocess.run(["isql-fb", "-q", "-bail", "-user", "SYSDBA", "-password", "masterkey", args.database],
                          input=sql.encode("latin-1"), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    sys.stdout.write(done.stdout.decode("latin-1"))
    return done.returncode


def package(args):
    print(write_package(args.out, args.number, args.script_name))
    return 0


def main():
    parser = argparse.ArgumentParser(description="Distributor stand-in on 127.0.0.1")
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--root", required=True)
    s.add_argument("--host", default="127.0.0.1")
    s.add_argument("--http-port", type=int, default=0)
    s.add_argument("--ftp-port", type=int, default=0)
    s.add_argument("--user", default="kvz")
    s.add_argument("--password", default="kvz")
    s.add_argument("--packages", default="2-4")
    s.add_argument("--script-name", default="Update.sql")
    s.add_argument("--multiref", action="store_true", help="answer with href/id references")
    s.add_argument("--no-ftp", action="store_true")
    s.set_defaults(run=serve)
    p = sub.add_parser("point")
    p.add_argument("--database", required=True)
    p.add_argument("--http-port", type=int, required=True)
    p.add_argument("--ftp-port", type=int, required=True)
    p.add_argument("--user", default="kvz")
    p.add_argument("--password", default="kvz")
    p.set_defaults(run=point)
    k = sub.add_parser("package")
    k.add_argument("--out", required=True)
    k.add_argument("--number", type=int, required=True)
    k.add_argument("--script-name", default="Update.sql")
    k.set_defaults(run=package)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
