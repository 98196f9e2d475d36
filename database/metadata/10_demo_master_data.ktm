# Master data of the demonstration company: units, vendors, customers,
# warehouses and materials, so that the document types have something to show.

dd_unit:
  unit_number: 1
  unit_name: 个
dd_unit:
  unit_number: 2
  unit_name: 箱
dd_unit:
  unit_number: 3
  unit_name: 千克

dd_vendor:
  vendor_number: 1
  vendor_id: V001
  vendor_name: 宏达五金
  contact_name: 王经理
  phone: 0571-88001234
dd_vendor:
  vendor_number: 2
  vendor_id: V002
  vendor_name: 光明电器
  contact_name: 李小姐
  phone: 021-66002345
dd_vendor:
  vendor_number: 3
  vendor_id: V003
  vendor_name: 新华包装
  contact_name: 赵先生
  phone: 010-52003456

dd_customer:
  customer_number: 1
  customer_id: C001
  customer_name: 东方机械厂
  customer_address: 杭州市滨江区江南大道 88 号
  contact_name: 陈工
  phone: 0571-86551234
dd_customer:
  customer_number: 2
  customer_id: C002
  customer_name: 华东建材
  customer_address: 上海市浦东新区张江路 16 号
  contact_name: 周经理
  phone: 021-58002233

# Warehouses: the stock documents receive into and issue from them
# (in_party_number and out_party_number of their lines).
dd_party:
  party_number: 1
  party_id: WH01
  party_name: 原料仓
dd_party:
  party_number: 2
  party_id: WH02
  party_name: 成品仓

dd_material_master:
  material_number: 1
  material_id: M001
  material_name: 六角螺栓 M8
  material_1: 8×30 镀锌
  unit_number: 1
  unit_price: 0.35
dd_material_master:
  material_number: 2
  material_id: M002
  material_name: 不锈钢垫圈
  material_1: M8
  unit_number: 1
  unit_price: 0.08
dd_material_master:
  material_number: 3
  material_id: M003
  material_name: 纸箱 60×40
  unit_number: 2
  unit_price: 4.6
dd_material_master:
  material_number: 4
  material_id: M004
  material_name: 打包带
  unit_number: 3
  unit_price: 9.8

dd_material_master:
  material_number: 5
  material_id: M005
  material_name: 六角螺母 M8
  material_1: M8 镀锌
  unit_number: 1
  unit_price: 0.12
dd_material_master:
  material_number: 6
  material_id: M006
  material_name: 自攻螺钉
  material_1: 4×16
  unit_number: 1
  unit_price: 0.05
