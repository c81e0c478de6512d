/* The access model's tables (they are not part of the catalog database) and
   a small world: one company with two branches and another company with one,
   two groups, four users.

   ana   (1): Ventas and Supervisores in branch 1; authorizes "Cerrar Caja" there.
   beto  (2): Supervisores in branches 1 and 2; authorizes "Anular Factura"
              in branch 1 and "Cerrar Caja" in branch 3.
   carla (3): no group.
   dario (4): Ventas in branch 3 (the other company).

   usr_usuario.codigo_tarjeta is the text an authorizer's bar-code card reads as. */
create table empresa (id_empresa integer not null primary key, nombre_comercial varchar(60));
create table sucursal (id_sucursal integer not null primary key, id_empresa integer not null, nombre varchar(60));
create table usr_usuario (id_usr_usuario integer not null primary key, nombre varchar(40) not null,
  clave varchar(40), permite_sincronizar_pass char(1), codigo_tarjeta varchar(40));
create table usr_grupo_usuario (id_usr_grupo_usuario integer not null primary key, nombre varchar(40));
create table usr_usuario_grupousuario (id_usr_usuario_grupousuario integer not null primary key,
  id_usr_usuario integer not null, id_usr_grupo_usuario integer not null);
create table usr_grupousuario_sucursal (id_usr_usuario_grupousuario integer not null, id_sucursal integer not null);
create table usr_modulo_sistema (id_usr_modulo_sistema integer not null primary key, nombre_de_muestra varchar(60));
create table usr_form_sistema (id_usr_form_sistema integer not null primary key, nombre varchar(60),
  habilitar_seg_log char(1));
create table usr_acceso_a_modulo (id_usr_acceso_a_modulo integer not null primary key,
  id_usr_grupo_usuario integer not null, id_usr_modulo_sistema integer not null);
create table usr_acceso_a_form (id_usr_acceso_a_modulo integer not null, id_usr_form_sistema integer not null,
  permiso_ins char(1), permiso_del char(1), permiso_upd char(1), permiso_visualizar char(1),
  permiso_imprimir char(1), permiso_refresh char(1));
create table usr_funcionalidad (id_usr_funcionalidad integer not null primary key, descripcion varchar(200),
  nombre varchar(60), habilitar_seg_log char(1));
create table usr_acceso_a_funcionalidad (id_usr_acceso_a_funcionalidad integer not null primary key,
  id_usr_grupo_usuario integer not null, id_usr_funcionalidad integer not null, solicita_autorizacion char(1));
create table usr_autoriza_funcionalidad (id_usr_usuario integer not null, id_usr_funcionalidad integer not null,
  id_sucursal integer not null);
create table usr_acceso_a_listado_pers (id_usr_acceso_a_listado_perso integer not null primary key,
  id_usr_grupo_usuario integer not null, id_listados_proc_bd integer not null);
create table usr_seg_log_usuario (fecha date, hora time, accion integer, id_usr_form_sistema integer,
  id_usr_usuario integer, descripcion varchar(500), responsable_autorizacion varchar(40));

insert into empresa values (1, 'Repuestos del Sur');
insert into empresa values (2, 'Otra Empresa');
insert into sucursal values (1, 1, 'Centro');
insert into sucursal values (2, 1, 'Norte');
insert into sucursal values (3, 2, 'Lejana');

insert into usr_usuario values (1, 'ana', 'a''1', 'S', 'TARJ-ANA');
insert into usr_usuario values (2, 'beto', 'b2', 'N', 'TARJ-BETO');
insert into usr_usuario values (3, 'carla', 'c3', 'N', null);
insert into usr_usuario values (4, 'dario', 'd4', 'N', null);

insert into usr_grupo_usuario values (10, 'Ventas');
insert into usr_grupo_usuario values (20, 'Supervisores');
insert into usr_usuario_grupousuario values (100, 1, 10);
insert into usr_usuario_grupousuario values (101, 2, 20);
insert into usr_usuario_grupousuario values (102, 1, 20);
insert into usr_usuario_grupousuario values (103, 4, 10);
insert into usr_grupousuario_sucursal values (100, 1);
insert into usr_grupousuario_sucursal values (101, 1);
insert into usr_grupousuario_sucursal values (101, 2);
insert into usr_grupousuario_sucursal values (102, 1);
insert into usr_grupousuario_sucursal values (103, 3);

insert into usr_modulo_sistema values (1, 'Catálogo');
insert into usr_modulo_sistema values (2, 'Contabilidad');
insert into usr_acceso_a_modulo values (500, 10, 1);
insert into usr_acceso_a_modulo values (501, 20, 1);
insert into usr_acceso_a_modulo values (502, 20, 2);

/* The test windows declare no class of their own to Qt, so they go by their
   base's name. */
insert into usr_form_sistema values (1, 'frmZaqListIBQueryABMForm', 'N');
insert into usr_form_sistema values (2, 'frmZaqDlgABMDSIBForm', 'S');
insert into usr_form_sistema values (3, 'frmSinLog', null);
/* Ventas may add, edit and refresh the list, but neither delete, view nor print. */
insert into usr_acceso_a_form values (500, 1, 'S', 'N', 'S', 'N', 'N', 'S');
/* Supervisores may do everything. */
insert into usr_acceso_a_form values (501, 1, 'S', 'S', 'S', 'S', 'S', 'S');
insert into usr_acceso_a_form values (501, 2, 'S', 'S', 'S', 'S', 'S', 'S');
insert into usr_acceso_a_form values (500, 2, 'S', 'S', 'S', 'S', 'S', 'S');

insert into usr_funcionalidad values (1, 'Anular Factura', 'Anular factura', 'S');
insert into usr_funcionalidad values (2, 'Ver Costos', 'Ver costos', 'N');
insert into usr_funcionalidad values (3, 'Cerrar Caja', 'Cerrar caja', 'S');
/* Ventas needs an authorization to void an invoice; Supervisores does not. */
insert into usr_acceso_a_funcionalidad values (1, 10, 1, 'S');
insert into usr_acceso_a_funcionalidad values (2, 20, 1, 'N');
insert into usr_acceso_a_funcionalidad values (3, 10, 2, 'N');
insert into usr_acceso_a_funcionalidad values (4, 10, 3, 'S');
insert into usr_autoriza_funcionalidad values (2, 1, 1);
insert into usr_autoriza_funcionalidad values (1, 3, 1);
insert into usr_autoriza_funcionalidad values (2, 3, 3);

insert into usr_acceso_a_listado_pers values (1, 20, 77);
