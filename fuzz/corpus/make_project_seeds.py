#!/usr/bin/env python3
"""Writes the seed files of the project reader's fuzz target: small projects as plain XML and as
zlib-compressed ".kvp" files, valid ones and damaged ones."""
import os
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "project_reader")

HEAD = '<?xml version="1.0" encoding="UTF-8"?>\r\n'
ROOT = ('<Kvoprj Version="1.0" Created="2014-03-07T09:05:03+01:00" Modified="2014-03-08T10:00:00Z" '
        'Author="Ann" Company="Co" Title="Seed" Description="" Comments="" LogoFile="logo.tga">')
CAMERA = '<Camera Position="0.0,-1500.0,500.0" Yaw="0.0" Pitch="-15.0" Light="true"/>'
PARAMS = '<Parameters ShowNodes="true"/>'
FLOORS = ('<Floors Number="1"><Floor Id="1"><Name>Floor 1</Name><Description/><Position>0.0,0.0,0.0</Position>'
          '<Size>1800,1200</Size><TextureId>0</TextureId><ColorId>0</ColorId></Floor></Floors>')
OBJECTS = ('<Objects Number="4">'
           '<Object Kind="2" Id="10"><Position>100.0,0.0,0.0</Position><Radius>50</Radius><UID>65537</UID>'
           '<Rotation>1</Rotation><Name>Server</Name><Description>rack</Description><FloorId>1</FloorId>'
           '<ColorId>2</ColorId><Ports><Port Name="eth0" Connected="true" ShowArrow="false" FaceId="3" PosId="12"/>'
           '</Ports></Object>'
           '<Object Kind="3" Id="11"><Position>400.0,0.0,60.0</Position><Radius>10</Radius><UID>0</UID>'
           '<Rotation>0</Rotation><Name>N</Name><Description/><FloorId>1</FloorId><ColorId>1</ColorId>'
           '<Concealable>true</Concealable><Ports><Port Name="" Connected="true" ShowArrow="true" FaceId="4" PosId="0"/>'
           '</Ports></Object>'
           '<Object Kind="5" Id="12"><Position>0.0,0.0,0.0</Position><Radius>20</Radius><UID>0</UID><Rotation>0</Rotation>'
           '<Name/><Description/><FloorId>0</FloorId><ColorId>6</ColorId><Active>true</Active>'
           '<Intensity>0.6</Intensity><Height>250.0</Height></Object>'
           '<Object Kind="6" Id="13"><Position>-300.0,0.0,0.0</Position><Radius>10</Radius><UID>0</UID>'
           '<Rotation>0</Rotation><Name>Screen</Name><Description/><FloorId>1</FloorId><ColorId>6</ColorId>'
           '<Kind>Picture</Kind><Angle>180.0</Angle><SelfIlluminated>false</SelfIlluminated><VideoFile/>'
           '<StillFile>pics\\a.jpg</StillFile><AutoPlay>false</AutoPlay><LoopedPlay>false</LoopedPlay></Object>'
           '</Objects>')
WIRES = ('<Wires Number="1"><Wire Id="20"><ColorId>1</ColorId><TypeId>2</TypeId><ReversePath>false</ReversePath>'
         '<Port1 ObjId="10" FaceId="3" PosId="12"/><Port2 ObjId="11" FaceId="4" PosId="0"/></Wire></Wires>')
LINKS = ('<Links Number="1"><Link Id="30"><ColorId>4</ColorId><TypeId>1</TypeId><ObjId1>10</ObjId1>'
         '<ObjId2>13</ObjId2></Link></Links>')
ROUTE = ('<CameraRoute Number="1"><Point Name="1" Position="0.0,-1000.0,300.0" Destination="0.0,0.0,0.0" '
         'Yaw="0.0" Pitch="-10.0" Delay="2000" Script="12:ON;+13:PLAY;"/></CameraRoute>')


def doc(*parts, root=ROOT):
    return (HEAD + root + "".join(parts) + "</" + root[1:root.index(" ")] + ">").encode()


full = doc(CAMERA, PARAMS, FLOORS, OBJECTS, WIRES, LINKS, ROUTE)
seeds = {
    "full.xml": full,
    "full.kvp": zlib.compress(full, 9),
    "out_of_order.xml": doc(ROUTE, LINKS, WIRES, OBJECTS, FLOORS, PARAMS, CAMERA),
    "duplicates.xml": doc(FLOORS.replace('Id="1"', 'Id="0"'), OBJECTS.replace('Id="11"', 'Id="10"')
                          .replace("<ColorId>2</ColorId>", "<ColorId>9</ColorId>")
                          .replace('FaceId="4" PosId="0"', 'FaceId="7" PosId="3"'), WIRES),
    "bad_number.xml": doc(FLOORS.replace("1800,1200", "18x0,1200")),
    "wrong_root.xml": doc(FLOORS, root='<Kvolib Version="1.0">'),
    "no_children.xml": (HEAD + ROOT + "</Kvoprj>").encode(),
    "truncated.kvp": zlib.compress(full, 9)[:200],
    "not_xml.kvp": zlib.compress(b"this is no XML at all", 9),
}
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
